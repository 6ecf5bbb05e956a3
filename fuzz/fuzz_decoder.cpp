// The bar-code decoder on grey frames of any size and content.
#include <QImage>

#include <cstring>

#include "FuzzSupport.h"
#include "scan/BarcodeDecoder.h"

// Input: width and height bytes (each 1 to 256), then the pixels row by row; missing pixels are
// white, as the quiet zone around a code.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzApplication();
    if (size < 2)
        return 0;
    const int width = data[0] + 1;
    const int height = data[1] + 1;
    QImage frame(width, height, QImage::Format_Grayscale8);
    frame.fill(0xff);
    size_t next = 2;
    for (int y = 0; y < height && next < size; ++y) {
        const size_t count = std::min(size - next, size_t(width));
        std::memcpy(frame.scanLine(y), data + next, count);
        next += count;
    }
    for (const Symbol& symbol : BarcodeDecoder::decode(frame))
        FUZZ_CHECK(!symbol.type.isEmpty());
    return 0;
}
