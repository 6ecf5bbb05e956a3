/*
 * Wraps images as camera frames and reads frames of several pixel layouts, either as plain grey
 * bytes or as a colour preview. A frame describes its pixels by layout, planes, strides and
 * channel offsets, so both readers work straight on the source memory without converting the whole
 * frame first. The preview picks its source columns once, then samples each line through the
 * conversion for its layout. YUV pixels go through tables built on first use.
 */
#include "platform/CameraFrame.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Qt's qGray weights, in integers: the same grey a QImage conversion gives.
inline uchar greyOf(uchar r, uchar g, uchar b)
{
    // The weights add up to 32, so the shift by 5 divides by their sum: white gives 255 * 32 / 32
    // = 255, and pure red gives 2805 >> 5 = 87.
    return uchar((r * 11 + g * 16 + b * 5) >> 5);
}

// BT.601 limited range, the usual camera encoding, through tables: the preview converts a few
// hundred thousand pixels per frame on the main thread.
struct YuvTables {
    // The factors are scaled by 256, so 298 stands for about 1.164. The 128 added to luma is half
    // a unit, which makes the later shift by 8 round.
    int luma[256], redV[256], greenU[256], greenV[256], blueU[256];
    uchar clamp[1024 + 256];
    YuvTables()
    {
        for (int i = 0; i < 256; ++i) {
            luma[i] = (i - 16) * 298 + 128;
            redV[i] = 409 * (i - 128);
            greenU[i] = -100 * (i - 128);
            greenV[i] = -208 * (i - 128);
            blueU[i] = 516 * (i - 128);
        }
        // Index 512 stands for the value 0. Over all byte inputs the shifted sums run from -277 to
        // 534, both in the blue channel, so indexes stay between 235 and 1046. Changed factors
        // need this range checked again, since rgb() does no bounds test.
        for (int i = 0; i < 1024 + 256; ++i)
            clamp[i] = uchar(std::clamp(i - 512, 0, 255));
    }
    // With neutral chroma (128, 128) the chroma terms vanish: y 16 gives 128 >> 8 = 0, black, and
    // y 235 gives 65390 >> 8 = 255, white.
    QRgb rgb(int y, int u, int v) const
    {
        const int c = luma[y];
        return qRgb(clamp[((c + redV[v]) >> 8) + 512],
                    clamp[((c + greenU[u] + greenV[v]) >> 8) + 512],
                    clamp[((c + blueU[u]) >> 8) + 512]);
    }
};

const YuvTables& yuv()
{
    static const YuvTables tables;
    return tables;
}

} // namespace

// A null image gives a default frame. Formats with a case below are used in place; the default
// case converts to grey, so their previews lose colour.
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
        // The offsets count bytes in memory: little-endian machines store the pixel as B, G, R, A,
        // big-endian ones as A, R, G, B.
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
    // constBits() doesn't detach, so this address is that of the data the owner below shares.
    // Holding that reference keeps the pixels in place after the caller's image has gone or been
    // changed.
    frame.planes[0] = {image.constBits(), int(image.bytesPerLine())};
    frame.owner = std::make_shared<const QImage>(image);
    return frame;
}

// The caller provides width * height bytes; lines are written without padding, whatever the source
// stride. An invalid frame leaves the buffer untouched.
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
            // Luma is every second byte, starting at 0 for Yuyv and at 1 for Uyvy: pixel 3 is byte
            // 6 or byte 7.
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
    // Scale to fill, then crop the middle; nearest-pixel sampling straight from the planes.
    const double scale = std::max(double(target.width()) / width, double(target.height()) / height);
    // For a 640 x 480 frame on a 320 x 320 target the scale is the larger of 0.5 and 0.667, so 480
    // x 480 source pixels are visible and offsetX is (640 - 480) / 2 = 80.
    const double offsetX = (width - target.width() / scale) / 2;
    const double offsetY = (height - target.height() / scale) / 2;
    const int outWidth = target.width();
    QImage image(target, QImage::Format_RGB32);
    std::vector<int> columns(static_cast<size_t>(outWidth));
    // Adding 0.5 samples at pixel centres. In that example column 0 reads source 80 and column 319
    // reads 559; the clamp catches rounding at the edges.
    for (int x = 0; x < outWidth; ++x)
        columns[size_t(x)] = std::clamp(int(offsetX + (x + 0.5) / scale), 0, width - 1);
    const int* column = columns.data();
    const YuvTables& tables = yuv();

    // Enlarged, a source pixel lands on several preview pixels: convert each visible one once.
    const int firstColumn = column[0];
    const int span = column[outWidth - 1] - firstColumn + 1;
    // Left empty when the visible span is no narrower than the output, which tells sampleRow to
    // convert directly. A 320-pixel span on 640 columns is converted 320 times, then copied out by
    // column.
    std::vector<QRgb> converted(static_cast<size_t>(span < outWidth ? span : 0));
    auto sampleRow = [&](QRgb* out, auto convert) {
        if (converted.empty()) {
            for (int x = 0; x < outWidth; ++x)
                out[x] = convert(column[x]);
            return;
        }
        for (int i = 0; i < span; ++i)
            converted[size_t(i)] = convert(firstColumn + i);
        for (int x = 0; x < outWidth; ++x)
            out[x] = converted[size_t(column[x] - firstColumn)];
    };

    // No source line is -1, so the first output line is never copied from a line above it.
    int previousRow = -1;
    for (int y = 0; y < target.height(); ++y) {
        const int sy = std::clamp(int(offsetY + (y + 0.5) / scale), 0, height - 1);
        const uchar* row = planes[0].bits + qsizetype(sy) * planes[0].stride;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Enlarged, neighbouring lines sample the same source line.
        if (sy == previousRow) {
            std::memcpy(out, image.constScanLine(y - 1), size_t(outWidth) * sizeof(QRgb));
            continue;
        }
        previousRow = sy;
        if (layout == Layout::Luma && chroma == Chroma::None) {
            for (int x = 0; x < outWidth; ++x) {
                const uchar luma = row[column[x]];
                out[x] = qRgb(luma, luma, luma);
            }
        } else if (layout == Layout::Luma &&
                   (chroma == Chroma::InterleavedUV || chroma == Chroma::InterleavedVU)) {
            // One chroma line serves two luma lines, hence sy / 2.
            const uchar* pairs = planes[1].bits + qsizetype(sy / 2) * planes[1].stride;
            const int u = chroma == Chroma::InterleavedUV ? 0 : 1;
            sampleRow(out, [&](int sx) {
                // Two neighbouring pixels share a chroma pair, which starts at the even offset:
                // pixels 4 and 5 both read bytes 4 and 5.
                const uchar* pair = pairs + (sx & ~1);
                return tables.rgb(row[sx], pair[u], pair[1 - u]);
            });
        } else if (layout == Layout::Luma) {
            // The chroma planes are 1 and 2, so 3 - u is always the other one.
            const int u = chroma == Chroma::PlanarUV ? 1 : 2;
            const uchar* uRow = planes[u].bits + qsizetype(sy / 2) * planes[u].stride;
            const uchar* vRow = planes[3 - u].bits + qsizetype(sy / 2) * planes[3 - u].stride;
            sampleRow(out, [&](int sx) { return tables.rgb(row[sx], uRow[sx / 2], vRow[sx / 2]); });
        } else if (layout == Layout::Yuyv || layout == Layout::Uyvy) {
            const int lumaAt = layout == Layout::Yuyv ? 0 : 1;
            const int chromaAt = 1 - lumaAt;
            sampleRow(out, [&](int sx) {
                // Four bytes hold two pixels. Pixel 5 in Yuyv has its group at byte 8, its luma at
                // byte 10, and U and V at bytes 9 and 11.
                const uchar* pair = row + 4 * (sx / 2);
                return tables.rgb(row[2 * sx + lumaAt], pair[chromaAt], pair[chromaAt + 2]);
            });
        } else {
            // Packed pixels need no arithmetic, only byte picks, so they bypass the row cache.
            for (int x = 0; x < outWidth; ++x) {
                const uchar* pixel = row + qsizetype(column[x]) * bytesPerPixel;
                out[x] = qRgb(pixel[red], pixel[green], pixel[blue]);
            }
        }
    }
    return image;
}
