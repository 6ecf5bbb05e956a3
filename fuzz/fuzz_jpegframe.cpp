// The camera's MJPEG frames: any bytes as one compressed frame, decoded to grey as the camera
// worker does, then sampled for the preview as the scanner does.
#include "FuzzSupport.h"
#include "imaging/JpegFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzApplication();
    const JpegFrame jpeg{data, qsizetype(size), nullptr};
    const CameraFrame frame = jpeg.decodeGrey();
    if (!frame.isValid())
        return 0;
    FUZZ_CHECK(frame.layout == CameraFrame::Layout::Luma);
    FUZZ_CHECK(frame.planes[0].stride == frame.width);
    FUZZ_CHECK(qint64(frame.width) * frame.height <= JpegFrame::maxPixels);
    // The preview reads pixels across the whole frame; ASan sees any read past its buffer.
    const QImage preview = frame.preview(QSize(64, 114));
    FUZZ_CHECK(preview.size() == QSize(64, 114));
    return 0;
}
