#include "imaging/JpegFrame.h"

#include <QByteArray>

#include <turbojpeg.h>

JpegFrame JpegFrame::fromBytes(const QByteArray& bytes)
{
    auto copy = std::make_shared<const QByteArray>(bytes);
    return {reinterpret_cast<const uchar*>(copy->constData()), copy->size(), copy};
}

CameraFrame JpegFrame::decode() const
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
    if (subsampling < 0 || subsampling >= TJ_NUMSAMP)
        return {};
    // A warning means part of the picture is made up (a frame cut short on the cable): a frame
    // with holes is no better than the next whole one, so it stops there and is dropped.
    // The fast DCT changes the luma by a level or two, which a bar code never notices.
    const int flags = TJFLAG_FASTDCT | TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
    CameraFrame frame;
    frame.layout = CameraFrame::Layout::Luma;
    frame.width = width;
    frame.height = height;

    // Only a YCbCr picture's planes are YUV as they lie. A grey one has luma alone; an RGB or
    // CMYK JPEG, which no webcam sends, is converted to grey.
    if (subsampling == TJSAMP_GRAY || colourSpace != TJCS_YCbCr) {
        std::shared_ptr<uchar[]> pixels(new (std::nothrow) uchar[size_t(width) * size_t(height)]);
        if (!pixels || tjDecompress2(handle, bits, length, pixels.get(), width, width, height,
                                     TJPF_GRAY, flags) != 0)
            return {};
        frame.planes[0] = {pixels.get(), width};
        frame.owner = std::move(pixels);
        return frame;
    }

    // The planes in the picture's own subsampling, with no colour conversion or upsampling:
    // the scanner reads the luma plane as it lies, the preview samples the chroma planes.
    // Each plane's width is padded to whole chroma samples, so the luma's stride is the width
    // wherever the width is a multiple of the subsampling, as webcams' are.
    int strides[3];
    size_t offsets[3];
    size_t total = 0;
    for (int plane = 0; plane < 3; ++plane) {
        strides[plane] = tjPlaneWidth(plane, width, subsampling);
        const int lines = tjPlaneHeight(plane, height, subsampling);
        if (strides[plane] <= 0 || lines <= 0)
            return {};
        offsets[plane] = total;
        total += size_t(strides[plane]) * size_t(lines);
    }
    std::shared_ptr<uchar[]> pixels(new (std::nothrow) uchar[total]);
    if (!pixels)
        return {};
    unsigned char* planes[3];
    for (int plane = 0; plane < 3; ++plane)
        planes[plane] = pixels.get() + offsets[plane];
    if (tjDecompressToYUVPlanes(handle, bits, length, planes, width, strides, height, flags) != 0)
        return {};
    frame.chroma = CameraFrame::Chroma::PlanarUV;
    frame.fullRange = true;
    frame.chromaX = tjMCUWidth[subsampling] / 8;
    frame.chromaY = tjMCUHeight[subsampling] / 8;
    for (int plane = 0; plane < 3; ++plane)
        frame.planes[plane] = {planes[plane], strides[plane]};
    frame.owner = std::move(pixels);
    if (!frame.isValid())
        return {};
    return frame;
}
