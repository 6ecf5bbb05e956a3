// The camera's MJPEG frames: any bytes as one compressed frame, decoded to its YUV planes (or
// grey) as the camera worker does, then sampled for the preview and the still.
#include "FuzzSupport.h"
#include "imaging/JpegFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzApplication();
    const JpegFrame jpeg{data, qsizetype(size), nullptr};
    const CameraFrame frame = jpeg.decode();
    if (!frame.isValid())
        return 0;
    FUZZ_CHECK(frame.layout == CameraFrame::Layout::Luma);
    FUZZ_CHECK(frame.planes[0].stride >= frame.width);
    FUZZ_CHECK(qint64(frame.width) * frame.height <= JpegFrame::maxPixels);
    if (frame.chroma != CameraFrame::Chroma::None) {
        FUZZ_CHECK(frame.chroma == CameraFrame::Chroma::PlanarUV);
        FUZZ_CHECK(frame.planes[1].bits && frame.planes[2].bits);
        FUZZ_CHECK(frame.planes[1].stride * frame.chromaX >= frame.width);
    }
    // The preview reads pixels across the whole frame, chroma planes and all; ASan sees any
    // read past their buffer. The still reads every pixel of a small frame.
    const QImage preview = frame.preview(QSize(64, 114));
    FUZZ_CHECK(preview.size() == QSize(64, 114));
    if (qint64(frame.width) * frame.height <= 256 * 256)
        FUZZ_CHECK(frame.toImage().size() == frame.size());
    return 0;
}
