#include "imaging/JpegFrame.h"

#include <QByteArray>

#include <turbojpeg.h>

JpegFrame JpegFrame::fromBytes(const QByteArray& bytes)
{
    auto copy = std::make_shared<const QByteArray>(bytes);
    return {reinterpret_cast<const uchar*>(copy->constData()), copy->size(), copy};
}

CameraFrame JpegFrame::decodeGrey() const
{
    if (!isValid())
        return {};
    // A fresh decompressor for each frame: one that failed part way is not reliably usable
    // again, and making one costs next to nothing beside the decode.
    const std::unique_ptr<void, int (*)(tjhandle)> decompressor(tjInitDecompress(), tjDestroy);
    tjhandle handle = decompressor.get();
    if (!handle)
        return {};
    const auto length = static_cast<unsigned long>(size);
    int width = 0, height = 0, subsampling = 0, colourSpace = 0;
    if (tjDecompressHeader3(handle, bits, length, &width, &height, &subsampling, &colourSpace) != 0)
        return {};
    if (width <= 0 || height <= 0 || qint64(width) * height > maxPixels)
        return {};
    std::shared_ptr<uchar[]> pixels(new (std::nothrow) uchar[size_t(width) * size_t(height)]);
    if (!pixels)
        return {};
    // A warning means part of the picture is made up (a frame cut short on the cable): a frame
    // with holes is no better than the next whole one, so it stops there and is dropped.
    // The fast DCT changes the luma by a level or two, which a bar code never notices.
    const int flags = TJFLAG_FASTDCT | TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
    if (tjDecompress2(handle, bits, length, pixels.get(), width, width, height, TJPF_GRAY, flags) !=
        0)
        return {};
    CameraFrame frame;
    frame.layout = CameraFrame::Layout::Luma;
    frame.width = width;
    frame.height = height;
    frame.planes[0] = {pixels.get(), width};
    frame.owner = std::move(pixels);
    return frame;
}
