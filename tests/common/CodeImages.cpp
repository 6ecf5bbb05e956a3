/*
 * Draws test pictures in memory and packs them into the forms a decoder may receive. The bar code
 * functions build a string of modules and hand it to paintBars(), while qrCode() paints the matrix
 * that libqrencode returns. The image can then go through cameraFrame(), which lays its pixels out
 * as a raw camera buffer, or through jpeg() and fileBytes(), which compress it. Input that cannot
 * be encoded gives a null image, and from a null image cameraFrame() returns a default frame.
 */
#include "common/CodeImages.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include <qrencode.h>
#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace CodeImages {
namespace {

// Paints runs of modules: each char of `pattern` is '1' (bar) or '0' (space), `width` px each.
QImage paintBars(const QString& pattern, int width, int height, int quietModules)
{
    // The quiet zone counts on both sides, so 95 modules with 11 quiet ones at 3 px give (95 + 22)
    // * 3 = 351 px.
    const int total = (int(pattern.size()) + 2 * quietModules) * width;
    QImage image(total, height, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'1')
            painter.fillRect((quietModules + i) * width, 0, width, height, Qt::black);
    }
    return image;
}

// True for empty text as well, so callers test the length themselves. Comparing with '0' and '9'
// refuses digits of other scripts, which digitValue() would accept.
bool allDigits(const QString& text)
{
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

QImage qrCode(const QByteArray& data, int moduleSize, int quietModules)
{
    // Version 0 lets libqrencode pick the smallest symbol that fits the data at level M. The
    // matrix is the library's allocation, so the pointer carries QRcode_free and each return path
    // releases it.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(data.size()),
                          reinterpret_cast<const unsigned char*>(data.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!code)
        return {};
    const int modules = code->width;
    const int side = (modules + 2 * quietModules) * moduleSize;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            // Bit 0 of each module byte is its colour (1 = dark).
            if (code->data[y * modules + x] & 1)
                painter.fillRect((quietModules + x) * moduleSize, (quietModules + y) * moduleSize,
                                 moduleSize, moduleSize, Qt::black);
        }
    }
    return image;
}

QImage qrCode(const QString& text, int moduleSize)
{
    return qrCode(text.toUtf8(), moduleSize);
}

// Weights alternate 1, 3 from the left, and the result lifts the sum to the next multiple of ten.
// For 123456789012 the sum is 92, so the digit is 10 - 2 = 8; the outer % 10 turns 10 into 0 when
// the sum already ends in 0. The twelve characters are read unchecked, so the caller must have
// made sure of them.
int ean13CheckDigit(const QString& twelveDigits)
{
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += twelveDigits[i].digitValue() * (i % 2 == 0 ? 1 : 3);
    return (10 - sum % 10) % 10;
}

QImage ean13(const QString& digits, int moduleWidth, int height)
{
    if ((digits.size() != 12 && digits.size() != 13) || !allDigits(digits))
        return {};
    const QString code =
        digits.size() == 13 ? digits : digits + QString::number(ean13CheckDigit(digits));

    static const std::array<const char*, 10> left = {"0001101", "0011001", "0010011", "0111101",
                                                     "0100011", "0110001", "0101111", "0111011",
                                                     "0110111", "0001011"};
    static const std::array<const char*, 10> right = {"1110010", "1100110", "1101100", "1000010",
                                                      "1011100", "1001110", "1010000", "1000100",
                                                      "1001000", "1110100"};
    // The first digit is carried by which of the next six use the odd (L) or even (G) set.
    static const std::array<const char*, 10> parity = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL",
                                                       "LGLLGG", "LGGLLG", "LGGGLL", "LGLGLG",
                                                       "LGLGGL", "LGGLGL"};
    // A first digit of 4 selects LGLLGG: the second, fifth and sixth of the left digits come from
    // the G set. The first digit gets no bars of its own.
    const char* firstParity = parity[size_t(code[0].digitValue())];
    QString pattern = QStringLiteral("101");
    for (int i = 1; i <= 6; ++i) {
        const int digit = code[i].digitValue();
        if (firstParity[i - 1] == 'L') {
            pattern += QString::fromLatin1(left[size_t(digit)]);
        } else {
            QString g = QString::fromLatin1(right[size_t(digit)]); // G is R read backwards
            std::reverse(g.begin(), g.end());
            pattern += g;
        }
    }
    pattern += QStringLiteral("01010");
    // The right half uses the R set throughout. The whole symbol is 3 + 42 + 5 + 42 + 3 = 95
    // modules.
    for (int i = 7; i <= 12; ++i)
        pattern += QString::fromLatin1(right[size_t(code[i].digitValue())]);
    pattern += QStringLiteral("101");
    return paintBars(pattern, moduleWidth, height, 11);
}

QImage interleaved2of5(const QString& digits, int narrowWidth, int height)
{
    if (digits.isEmpty() || digits.size() % 2 != 0 || !allDigits(digits))
        return {};
    // Five elements per digit, '1' wide; the first digit of a pair is drawn in bars, the second
    // in the spaces between them.
    static const std::array<const char*, 10> widths = {"00110", "10001", "01001", "11000", "00101",
                                                       "10100", "01100", "00011", "10010", "01010"};
    const int wide = 3;
    QString pattern = QStringLiteral("1010"); // start: narrow bar, space, bar, space
    // Appends one element as a run of equal characters, which paintBars() draws as a single bar or
    // gap: a wide bar adds 111, a narrow space 0.
    auto element = [&](bool bar, bool isWide) {
        pattern += QString(isWide ? wide : 1, bar ? u'1' : u'0');
    };
    for (int i = 0; i < digits.size(); i += 2) {
        const char* bars = widths[size_t(digits[i].digitValue())];
        const char* spaces = widths[size_t(digits[i + 1].digitValue())];
        // The pair 12 has bars 10001 and spaces 01001, which gives 1110 1000 10 10 111000. With
        // two wide elements in each digit, a pair takes 2 * (2 * 3 + 3) = 18 modules.
        for (int k = 0; k < 5; ++k) {
            element(true, bars[k] == '1');
            element(false, spaces[k] == '1');
        }
    }
    element(true, true); // stop: wide bar, narrow space, narrow bar
    element(false, false);
    element(true, false);
    return paintBars(pattern, narrowWidth, height, 10);
}

QImage noCode(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(250, 244, 230));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(40, 90, 160));
    painter.drawEllipse(QRect(20, 20, width / 2, height / 2));
    painter.setBrush(QColor(200, 60, 40));
    painter.drawRect(QRect(width / 2, height / 2, width / 3, height / 3));
    painter.setPen(QPen(Qt::black, 3));
    for (int x = 10; x < width; x += 37)
        painter.drawLine(x, height - 30, x + 20, height - 10);
    return image;
}

QByteArray fileBytes(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

bool savePng(const QImage& image, const QString& path)
{
    return image.save(path, "PNG");
}

CameraFrame cameraFrame(const QImage& image, FrameFormat format, int padding)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const int width = rgb.width();
    const int height = rgb.height();
    CameraFrame frame;
    if (rgb.isNull())
        return frame;
    frame.width = width;
    frame.height = height;
    int bytesPerPixel = 4;
    switch (format) {
    case FrameFormat::Bgra:
        frame.layout = CameraFrame::Layout::Packed;
        frame.blue = 0, frame.green = 1, frame.red = 2;
        break;
    case FrameFormat::Rgbx:
        frame.layout = CameraFrame::Layout::Packed;
        frame.red = 0, frame.green = 1, frame.blue = 2;
        break;
    case FrameFormat::Rgb24:
        frame.layout = CameraFrame::Layout::Packed;
        frame.bytesPerPixel = bytesPerPixel = 3;
        frame.red = 0, frame.green = 1, frame.blue = 2;
        break;
    case FrameFormat::Grey:
        frame.layout = CameraFrame::Layout::Luma;
        bytesPerPixel = 1;
        break;
    case FrameFormat::Nv12:
        frame.layout = CameraFrame::Layout::Luma;
        frame.chroma = CameraFrame::Chroma::InterleavedUV;
        bytesPerPixel = 1;
        break;
    case FrameFormat::Yuyv:
    case FrameFormat::Uyvy:
        frame.layout =
            format == FrameFormat::Yuyv ? CameraFrame::Layout::Yuyv : CameraFrame::Layout::Uyvy;
        bytesPerPixel = 2;
        break;
    }
    // Padding is in bytes and comes after each row, so 10 px of YUYV with 6 bytes of padding make
    // a stride of 26.
    const int stride = width * bytesPerPixel + padding;
    // One U and one V byte serve two columns, and an odd width rounds up: 5 px need 3 pairs, so 6
    // bytes before padding.
    const int chromaStride = ((width + 1) / 2) * 2 + padding;
    // Room for chroma is reserved whatever the format, though only NV12 uses it. Bytes start as
    // 0x5a rather than zero, so the padding after a luma or packed row does not pass for black
    // pixels.
    auto buffer = std::make_shared<QByteArray>(
        qsizetype(stride) * height + qsizetype(chromaStride) * ((height + 1) / 2), char(0x5a));
    uchar* bits = reinterpret_cast<uchar*>(buffer->data());
    for (int y = 0; y < height; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* row = bits + qsizetype(y) * stride;
        for (int x = 0; x < width; ++x) {
            const QRgb c = in[x];
            const uchar grey = uchar(qGray(c));
            switch (format) {
            case FrameFormat::Grey:
            case FrameFormat::Nv12:
                row[x] = grey;
                break;
            case FrameFormat::Yuyv:
            case FrameFormat::Uyvy: {
                // YUYV has luma on even bytes, UYVY on odd ones; 1 - luma addresses the other byte
                // of the pair, where 128 is neutral chroma, so the picture is grey.
                const int luma = format == FrameFormat::Yuyv ? 0 : 1;
                row[2 * x + luma] = grey;
                row[2 * x + 1 - luma] = 128;
                break;
            }
            default: {
                uchar* pixel = row + qsizetype(x) * bytesPerPixel;
                pixel[frame.red] = uchar(qRed(c));
                pixel[frame.green] = uchar(qGreen(c));
                pixel[frame.blue] = uchar(qBlue(c));
                // The four offsets in a pixel add up to 0 + 1 + 2 + 3 = 6, so taking the three
                // colours away leaves the index of the fourth byte.
                if (bytesPerPixel == 4)
                    pixel[6 - frame.red - frame.green - frame.blue] = 0xff;
                break;
            }
            }
        }
    }
    frame.planes[0] = {bits, stride};
    if (format == FrameFormat::Nv12) {
        uchar* chroma = bits + qsizetype(stride) * height;
        std::memset(chroma, 128, size_t(chromaStride) * size_t((height + 1) / 2));
        frame.planes[1] = {chroma, chromaStride};
    }
    // The plane pointers lead into this buffer, so the frame shares its ownership; without that
    // the memory would go when the function returns.
    frame.owner = buffer;
    return frame;
}

QByteArray jpeg(const QImage& image, JpegKind kind)
{
    constexpr int quality = 85;
    if (kind == JpegKind::Qt420 || kind == JpegKind::QtProgressive) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(quality);
        writer.setProgressiveScanWrite(kind == JpegKind::QtProgressive);
        return writer.write(image.convertToFormat(QImage::Format_RGB32)) ? bytes : QByteArray();
    }
    // RGB888 stores red, green, blue in memory order, which is what TJPF_RGB expects. Its rows are
    // padded to four bytes, so the pitch has to be bytesPerLine(): 5 px take 16 bytes, not 15.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const int subsampling = kind == JpegKind::Turbo420   ? TJSAMP_420
                            : kind == JpegKind::Turbo422 ? TJSAMP_422
                            : kind == JpegKind::Turbo444 ? TJSAMP_444
                            : kind == JpegKind::Turbo440 ? TJSAMP_440
                            : kind == JpegKind::Turbo411 ? TJSAMP_411
                                                         : TJSAMP_GRAY;
    tjhandle handle = tjInitCompress();
    // A null pointer asks the library to allocate the output, which is why it goes back through
    // tjFree(), and only after the bytes have been copied.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int status = tjCompress2(handle, rgb.constBits(), rgb.width(), int(rgb.bytesPerLine()),
                                   rgb.height(), TJPF_RGB, &out, &size, subsampling, quality, 0);
    QByteArray bytes;
    if (status == 0)
        bytes = QByteArray(reinterpret_cast<const char*>(out), qsizetype(size));
    tjFree(out);
    tjDestroy(handle);
    return bytes;
}

} // namespace CodeImages
