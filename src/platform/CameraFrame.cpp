#include "platform/CameraFrame.h"

#include <algorithm>
#include <cstring>

namespace {

// Qt's qGray weights, in integers: the same grey a QImage conversion gives.
inline uchar greyOf(uchar r, uchar g, uchar b)
{
    return uchar((r * 11 + g * 16 + b * 5) >> 5);
}

inline uchar clamp8(int v)
{
    return uchar(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// BT.601 limited range, the usual camera encoding.
inline QRgb rgbOf(int y, int u, int v)
{
    const int c = (y - 16) * 298;
    const int d = u - 128;
    const int e = v - 128;
    return qRgb(clamp8((c + 409 * e + 128) >> 8), clamp8((c - 100 * d - 208 * e + 128) >> 8),
                clamp8((c + 516 * d + 128) >> 8));
}

} // namespace

CameraFrame CameraFrame::fromImage(const QImage& source)
{
    CameraFrame frame;
    if (source.isNull())
        return frame;
    QImage image = source;
    switch (image.format()) {
    case QImage::Format_Grayscale8:
        frame.layout = Layout::Luma;
        break;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        // 0xAARRGGBB in native order.
        frame.layout = Layout::Packed;
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
            frame.red = 2, frame.green = 1, frame.blue = 0;
        else
            frame.red = 1, frame.green = 2, frame.blue = 3;
        break;
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
        frame.layout = Layout::Packed;
        frame.red = 0, frame.green = 1, frame.blue = 2;
        break;
    case QImage::Format_RGB888:
        frame.layout = Layout::Packed;
        frame.bytesPerPixel = 3;
        frame.red = 0, frame.green = 1, frame.blue = 2;
        break;
    default:
        image = image.convertToFormat(QImage::Format_Grayscale8);
        frame.layout = Layout::Luma;
        break;
    }
    frame.width = image.width();
    frame.height = image.height();
    frame.planes[0] = {image.constBits(), int(image.bytesPerLine())};
    frame.owner = std::make_shared<const QImage>(image);
    return frame;
}

void CameraFrame::lumaInto(uchar* out) const
{
    if (!isValid())
        return;
    const uchar* bits = planes[0].bits;
    const int stride = planes[0].stride;
    for (int y = 0; y < height; ++y, out += width) {
        const uchar* row = bits + qsizetype(y) * stride;
        switch (layout) {
        case Layout::Luma:
            std::memcpy(out, row, size_t(width));
            break;
        case Layout::Yuyv:
        case Layout::Uyvy: {
            const uchar* luma = row + (layout == Layout::Yuyv ? 0 : 1);
            for (int x = 0; x < width; ++x)
                out[x] = luma[2 * x];
            break;
        }
        case Layout::Packed: {
            const int step = bytesPerPixel;
            const uchar* r = row + red;
            const uchar* g = row + green;
            const uchar* b = row + blue;
            for (int x = 0, i = 0; x < width; ++x, i += step)
                out[x] = greyOf(r[i], g[i], b[i]);
            break;
        }
        case Layout::Invalid:
            return;
        }
    }
}

QImage CameraFrame::preview(const QSize& target) const
{
    if (!isValid() || target.isEmpty())
        return {};
    // Scale to fill, then crop the middle.
    const double scale = std::max(double(target.width()) / width, double(target.height()) / height);
    const double offsetX = (width - target.width() / scale) / 2;
    const double offsetY = (height - target.height() / scale) / 2;
    QImage image(target, QImage::Format_RGB32);

    // Source column of every preview column, computed once.
    std::vector<int> columns(size_t(target.width()));
    for (int x = 0; x < target.width(); ++x)
        columns[size_t(x)] = std::clamp(int(offsetX + (x + 0.5) / scale), 0, width - 1);

    for (int y = 0; y < target.height(); ++y) {
        const int sy = std::clamp(int(offsetY + (y + 0.5) / scale), 0, height - 1);
        const uchar* row = planes[0].bits + qsizetype(sy) * planes[0].stride;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        switch (layout) {
        case Layout::Luma: {
            const uchar* uvRow = nullptr;
            const uchar* uRow = nullptr;
            const uchar* vRow = nullptr;
            if (chroma == Chroma::InterleavedUV || chroma == Chroma::InterleavedVU) {
                uvRow = planes[1].bits + qsizetype(sy / 2) * planes[1].stride;
            } else if (chroma != Chroma::None) {
                const int u = chroma == Chroma::PlanarUV ? 1 : 2;
                uRow = planes[u].bits + qsizetype(sy / 2) * planes[u].stride;
                vRow = planes[3 - u].bits + qsizetype(sy / 2) * planes[3 - u].stride;
            }
            for (int x = 0; x < target.width(); ++x) {
                const int sx = columns[size_t(x)];
                const int luma = row[sx];
                if (uvRow) {
                    const uchar* pair = uvRow + (sx & ~1);
                    const bool uFirst = chroma == Chroma::InterleavedUV;
                    out[x] = rgbOf(luma, pair[uFirst ? 0 : 1], pair[uFirst ? 1 : 0]);
                } else if (uRow) {
                    out[x] = rgbOf(luma, uRow[sx / 2], vRow[sx / 2]);
                } else {
                    out[x] = qRgb(luma, luma, luma);
                }
            }
            break;
        }
        case Layout::Yuyv:
        case Layout::Uyvy: {
            const int lumaAt = layout == Layout::Yuyv ? 0 : 1;
            const int chromaAt = 1 - lumaAt;
            for (int x = 0; x < target.width(); ++x) {
                const int sx = columns[size_t(x)];
                const uchar* pair = row + 4 * (sx / 2);
                out[x] = rgbOf(row[2 * sx + lumaAt], pair[chromaAt], pair[chromaAt + 2]);
            }
            break;
        }
        case Layout::Packed:
            for (int x = 0; x < target.width(); ++x) {
                const uchar* pixel = row + qsizetype(columns[size_t(x)]) * bytesPerPixel;
                out[x] = qRgb(pixel[red], pixel[green], pixel[blue]);
            }
            break;
        case Layout::Invalid:
            break;
        }
    }
    return image;
}
