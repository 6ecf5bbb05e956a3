#pragma once

#include <QImage>
#include <QMetaType>
#include <QSize>

#include <memory>

// One camera picture as the pixels arrived, without Qt Multimedia: a view on the planes of a
// mapped frame (or an image), kept alive by `owner` for as long as any copy exists. Copies are
// cheap, so a frame can go to a worker thread while the camera moves on.
struct CameraFrame {
    enum class Layout {
        Invalid,
        Luma,   // plane 0 is 8-bit luma: grey, NV12, NV21, I420, YV12, I422, a JPEG's planes
        Yuyv,   // packed 4:2:2, Y0 U Y1 V
        Uyvy,   // packed 4:2:2, U Y0 V Y1
        Packed, // packed RGB, `bytesPerPixel` bytes with the colours at the given byte offsets
    };
    // Where the colour of a Luma frame is, subsampled by chromaX x chromaY; None for plain grey.
    enum class Chroma { None, InterleavedUV, InterleavedVU, PlanarUV, PlanarVU };
    struct Plane {
        const uchar* bits = nullptr;
        int stride = 0;
    };

    Layout layout = Layout::Invalid;
    Chroma chroma = Chroma::None;
    // The pixels across (1, 2 or 4) and lines down that share one chroma sample: 2 x 2 for
    // 4:2:0, 2 x 1 for 4:2:2, 1 x 1 for 4:4:4.
    int chromaX = 2, chromaY = 2;
    // Luma and chroma over all 256 levels, as a JPEG's are, not video's 16..235 and 16..240.
    bool fullRange = false;
    int width = 0;
    int height = 0;
    Plane planes[3];
    int bytesPerPixel = 4;
    int red = 2, green = 1, blue = 0; // byte offsets in a Packed pixel
    std::shared_ptr<const void> owner;

    bool isValid() const
    {
        return layout != Layout::Invalid && width > 0 && height > 0 && planes[0].bits &&
               (chroma == Chroma::None ||
                ((chromaX == 1 || chromaX == 2 || chromaX == 4) && chromaY >= 1));
    }
    QSize size() const { return {width, height}; }

    // A frame over `image`'s pixels (shared, not copied) where its format is grey or 24/32-bit
    // RGB; any other format is converted to grey once.
    static CameraFrame fromImage(const QImage& image);

    // The frame's luma as `width` x `height` bytes without row padding, in one pass.
    void lumaInto(uchar* out) const;

    // A picture filling `target` (cropped to keep the aspect), sampled straight from the planes,
    // so a 720p frame costs only as many pixels as the preview shows.
    QImage preview(const QSize& target) const;
    // The whole frame as an RGB image (a still, a photo).
    QImage toImage() const { return preview(size()); }
};
Q_DECLARE_METATYPE(CameraFrame)
