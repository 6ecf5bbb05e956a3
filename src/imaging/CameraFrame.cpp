#include "imaging/CameraFrame.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Qt's qGray weights, in integers: the same grey a QImage conversion gives.
inline uchar greyOf(uchar r, uchar g, uchar b)
{
    return uchar((r * 11 + g * 16 + b * 5) >> 5);
}

// BT.601, in limited range (video's 16..235, the usual camera encoding) or full range (a JPEG's
// YCbCr, all 256 levels). The preview converts a few hundred thousand pixels per frame on the
// main thread, so this is arithmetic GCC vectorises rather than table lookups, in 16-bit lanes:
// each product 298 * y, 409 * v, ... is split into 256 * high + low, which gives exactly the
// 32-bit result, since (256 * high + low) >> 8 == high + (low >> 8), while every sum stays within
// a short.

// The chroma's share of each colour, for the pixels sharing U and V.
template <bool FullRange> struct ChromaTerms {
    short redHigh, redLow, greenHigh, greenLow, blueHigh, blueLow;
    ChromaTerms(int u, int v)
    {
        // The 128s in the low parts round.
        if constexpr (FullRange) {
            redHigh = short(v - 128); // 359 = 256 + 103
            redLow = short(103 * (v - 128) + 128);
            greenHigh = short(128 - v); // -183 = -256 + 73; -88 stays low
            greenLow = short(73 * (v - 128) - 88 * (u - 128) + 128);
            blueHigh = short(u - 128); // 454 = 256 + 198
            blueLow = short(198 * (u - 128) + 128);
        } else {
            redHigh = short(v - 128); // 409 = 256 + 153
            redLow = short(153 * (v - 128) + 128);
            greenHigh = short(128 - v); // -208 = -256 + 48; -100 stays low
            greenLow = short(48 * (v - 128) - 100 * (u - 128) + 128);
            blueHigh = short(2 * (u - 128)); // 516 = 512 + 4
            blueLow = short(4 * (u - 128) + 128);
        }
    }
};

inline uint channel(short high, short low)
{
    return uint(std::clamp<short>(short(high + (low >> 8)), 0, 255));
}

template <bool FullRange> inline QRgb yuvPixel(int luma, const ChromaTerms<FullRange>& chroma)
{
    // Limited range: 298 = 256 + 42 times the luma above black.
    const short y = short(FullRange ? luma : luma - 16);
    const short fine = short(FullRange ? 0 : 42 * y);
    return 0xff000000u | channel(short(y + chroma.redHigh), short(fine + chroma.redLow)) << 16 |
           channel(short(y + chroma.greenHigh), short(fine + chroma.greenLow)) << 8 |
           channel(short(y + chroma.blueHigh), short(fine + chroma.blueLow));
}

// One line of a YUV frame: pixel x has its luma at luma[x * LumaPitch], and its chroma at
// u[x / Share * ChromaPitch] and v[the same], shared by Share neighbouring pixels.
template <int LumaPitch, int ChromaPitch, int Share, bool FullRange = false> struct YuvLine {
    using Chroma = ChromaTerms<FullRange>;

    const uchar* luma;
    const uchar* u;
    const uchar* v;

    QRgb pixel(int x) const
    {
        return yuvPixel(luma[x * LumaPitch],
                        Chroma(u[x / Share * ChromaPitch], v[x / Share * ChromaPitch]));
    }

    // Pixels first .. first + count - 1 into out, a group at a time where they share their
    // chroma.
    void convert(int first, int count, QRgb* out) const
    {
        int x = first;
        const int end = first + count;
        while (x % Share && x < end)
            *out++ = pixel(x++);
        const int groups = (end - x) / Share;
        const uchar* y = luma + x * LumaPitch;
        const uchar* pu = u + x / Share * ChromaPitch;
        const uchar* pv = v + x / Share * ChromaPitch;
        for (int i = 0; i < groups; ++i) {
            const Chroma chroma(pu[i * ChromaPitch], pv[i * ChromaPitch]);
            for (int j = 0; j < Share; ++j)
                out[Share * i + j] = yuvPixel(y[(Share * i + j) * LumaPitch], chroma);
        }
        out += Share * groups;
        for (x += Share * groups; x < end; ++x)
            *out++ = pixel(x);
    }
};

// A line whose chroma is shared by `share` pixels across (1, 2 or 4), in either range.
template <int LumaPitch, int ChromaPitch, bool FullRange = false>
void convertYuv(int share, bool fullRange, const uchar* luma, const uchar* u, const uchar* v,
                int first, int count, QRgb* out)
{
    if (fullRange != FullRange) {
        if constexpr (!FullRange)
            convertYuv<LumaPitch, ChromaPitch, true>(share, fullRange, luma, u, v, first, count,
                                                     out);
        return;
    }
    switch (share) {
    case 1:
        YuvLine<LumaPitch, ChromaPitch, 1, FullRange>{luma, u, v}.convert(first, count, out);
        break;
    case 4:
        YuvLine<LumaPitch, ChromaPitch, 4, FullRange>{luma, u, v}.convert(first, count, out);
        break;
    default:
        YuvLine<LumaPitch, ChromaPitch, 2, FullRange>{luma, u, v}.convert(first, count, out);
        break;
    }
}

// Where byte `offset` of a 32-bit pixel sits in the word read from memory.
constexpr int shiftOf(int offset)
{
    return 8 * (Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? offset : 3 - offset);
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

namespace {

template <int Step>
void packedGrey(const uchar* r, const uchar* g, const uchar* b, uchar* __restrict out, int width,
                int step = Step)
{
    const int stride = Step > 0 ? Step : step;
    for (int x = 0, i = 0; x < width; ++x, i += stride)
        out[x] = greyOf(r[i], g[i], b[i]);
}

void packedGrey(const uchar* r, const uchar* g, const uchar* b, uchar* out, int width, int step)
{
    packedGrey<0>(r, g, b, out, width, step);
}

} // namespace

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
        case Layout::Packed:
            // A step known when compiling lets GCC vectorise the loop (four times faster).
            if (bytesPerPixel == 4)
                packedGrey<4>(row + red, row + green, row + blue, out, width);
            else if (bytesPerPixel == 3)
                packedGrey<3>(row + red, row + green, row + blue, out, width);
            else
                packedGrey(row + red, row + green, row + blue, out, width, bytesPerPixel);
            break;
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
    const double offsetX = (width - target.width() / scale) / 2;
    const double offsetY = (height - target.height() / scale) / 2;
    const int outWidth = target.width();
    QImage image(target, QImage::Format_RGB32);
    std::vector<int> columns(static_cast<size_t>(outWidth));
    for (int x = 0; x < outWidth; ++x)
        columns[size_t(x)] = std::clamp(int(offsetX + (x + 0.5) / scale), 0, width - 1);
    // Columns from here on count from the first visible one.
    const int firstColumn = columns.front();
    bool direct = true; // one preview pixel a source pixel, as in a still
    for (int x = 0; x < outWidth; ++x) {
        columns[size_t(x)] -= firstColumn;
        direct = direct && columns[size_t(x)] == x;
    }
    const int span = columns.back() + 1;
    // Converting the visible run of a line in one go (each pixel once, even when enlarged) and
    // picking from it beats converting each sampled pixel on its own, unless most of the run
    // would be skipped.
    const bool wholeRun = span <= 2 * outWidth;
    std::vector<QRgb> line(static_cast<size_t>(wholeRun && !direct ? span : 0));

    // Source columns first .. first + count - 1 of line sy, converted into out.
    auto convert = [&](int sy, int first, int count, QRgb* out) {
        const uchar* row = planes[0].bits + qsizetype(sy) * planes[0].stride;
        switch (layout) {
        case Layout::Luma: {
            if (chroma == Chroma::None) {
                for (int i = 0; i < count; ++i)
                    out[i] = qRgb(row[first + i], row[first + i], row[first + i]);
                break;
            }
            const qsizetype chromaLine = sy / chromaY;
            if (chroma == Chroma::InterleavedUV || chroma == Chroma::InterleavedVU) {
                const uchar* pairs = planes[1].bits + chromaLine * planes[1].stride;
                const int u = chroma == Chroma::InterleavedUV ? 0 : 1;
                convertYuv<1, 2>(chromaX, fullRange, row, pairs + u, pairs + 1 - u, first, count,
                                 out);
                break;
            }
            const int u = chroma == Chroma::PlanarUV ? 1 : 2;
            convertYuv<1, 1>(
                chromaX, fullRange, row, planes[u].bits + chromaLine * planes[u].stride,
                planes[3 - u].bits + chromaLine * planes[3 - u].stride, first, count, out);
            break;
        }
        case Layout::Yuyv:
            convertYuv<2, 4>(2, fullRange, row, row + 1, row + 3, first, count, out);
            break;
        case Layout::Uyvy:
            convertYuv<2, 4>(2, fullRange, row + 1, row, row + 2, first, count, out);
            break;
        case Layout::Packed: {
            const uchar* pixels = row + qsizetype(first) * bytesPerPixel;
            if (bytesPerPixel == 4) {
                // Whole words with a shift per colour, which vectorises where byte loads at
                // offsets known only at run time do not.
                const int redShift = shiftOf(red), greenShift = shiftOf(green),
                          blueShift = shiftOf(blue);
                for (int i = 0; i < count; ++i) {
                    quint32 word;
                    std::memcpy(&word, pixels + 4 * i, sizeof word);
                    out[i] = 0xff000000u | (word >> redShift & 0xff) << 16 |
                             (word >> greenShift & 0xff) << 8 | (word >> blueShift & 0xff);
                }
                break;
            }
            for (int i = 0, at = 0; i < count; ++i, at += bytesPerPixel)
                out[i] = qRgb(pixels[at + red], pixels[at + green], pixels[at + blue]);
            break;
        }
        case Layout::Invalid:
            break;
        }
    };

    uchar* bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    int previousRow = -1;
    for (int y = 0; y < target.height(); ++y) {
        const int sy = std::clamp(int(offsetY + (y + 0.5) / scale), 0, height - 1);
        auto* out = reinterpret_cast<QRgb*>(bits + y * bytesPerLine);
        // Enlarged, neighbouring lines sample the same source line.
        if (sy == previousRow) {
            std::memcpy(out, bits + (y - 1) * bytesPerLine, size_t(outWidth) * sizeof(QRgb));
            continue;
        }
        previousRow = sy;
        if (direct) {
            convert(sy, firstColumn, outWidth, out);
        } else if (wholeRun) {
            convert(sy, firstColumn, span, line.data());
            for (int x = 0; x < outWidth; ++x)
                out[x] = line[size_t(columns[size_t(x)])];
        } else {
            for (int x = 0; x < outWidth; ++x)
                convert(sy, firstColumn + columns[size_t(x)], 1, out + x);
        }
    }
    return image;
}
