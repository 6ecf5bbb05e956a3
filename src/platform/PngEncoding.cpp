/*
 * Builds a complete PNG file in memory from an image. The picture is brought to 32-bit pixels, its
 * rows are filtered and compressed into one zlib stream, and that stream is cut into chunks
 * between the header and the end mark. An empty array is the answer for a null image or a failed
 * compression.
 */
#include "platform/PngEncoding.h"

#include <libdeflate.h>

#include <cstring>
#include <memory>

namespace {

// Level 2 of libdeflate packs photos about as well as zlib's default level, several times faster.
constexpr int compressionLevel = 2;

// Most significant byte first, as PNG stores its numbers: 640 is 0x280 and goes out as 00 00 02
// 80.
void appendUint32(QByteArray& out, quint32 value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out.append(bytes, 4);
}

void appendChunk(QByteArray& out, const char type[4], const char* data, qsizetype size)
{
    appendUint32(out, quint32(size));
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data, size);
    // The checksum covers the type and the data but not the length, so it begins at the type and
    // spans size + 4 bytes.
    appendUint32(out, libdeflate_crc32(0, out.constData() + start, size_t(size) + 4));
}

// An image may have an alpha channel and still be opaque throughout; finding that out saves a byte
// per pixel. Rows are read as QRgb, so the image must already be in a 32-bit format.
bool isOpaque(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return true;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

// Every row with the Up filter (the difference to the row above): on photos it packs close to
// the best filter per row without trying each one.
QByteArray filteredRows(const QImage& image, int channels)
{
    const int width = image.width();
    // Each row is led by one byte that names its filter: 100 pixels in RGB take 301 bytes.
    const qsizetype stride = qsizetype(width) * channels + 1;
    QByteArray rows(stride * image.height(), Qt::Uninitialized);
    auto* out = reinterpret_cast<uchar*>(rows.data());
    // Zeroed, because PNG treats the row above the first one as all zeros; the first row is
    // therefore stored as it is.
    std::unique_ptr<uchar[]> previous(new uchar[stride - 1]());
    std::unique_ptr<uchar[]> current(new uchar[stride - 1]);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uchar* pixel = current.get();
        if (channels == 3) {
            for (int x = 0; x < width; ++x, pixel += 3) {
                pixel[0] = uchar(qRed(line[x]));
                pixel[1] = uchar(qGreen(line[x]));
                pixel[2] = uchar(qBlue(line[x]));
            }
        } else {
            for (int x = 0; x < width; ++x, pixel += 4) {
                pixel[0] = uchar(qRed(line[x]));
                pixel[1] = uchar(qGreen(line[x]));
                pixel[2] = uchar(qBlue(line[x]));
                pixel[3] = uchar(qAlpha(line[x]));
            }
        }
        uchar* row = out + y * stride;
        row[0] = 2; // Up
        // The difference wraps at 256 and the reader's addition wraps back: 10 under 250 is stored
        // as 16, and 250 + 16 gives 10 again.
        for (qsizetype i = 0; i < stride - 1; ++i)
            row[i + 1] = uchar(current[i] - previous[i]);
        std::swap(previous, current);
    }
    return rows;
}

} // namespace

QByteArray PngEncoding::pngRepresentation(const QImage& source)
{
    if (source.isNull())
        return {};
    // Straight (not premultiplied) colour, as PNG stores it.
    const QImage image = source.hasAlphaChannel() ? source.convertToFormat(QImage::Format_ARGB32)
                                                  : source.convertToFormat(QImage::Format_RGB32);
    const int channels = isOpaque(image) ? 3 : 4;
    const QByteArray rows = filteredRows(image, channels);

    const std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
        libdeflate_alloc_compressor(compressionLevel), libdeflate_free_compressor);
    if (!compressor)
        return {};
    // Sized for the worst case, since a picture that hardly packs can come out larger than its
    // rows.
    QByteArray packed(
        qsizetype(libdeflate_zlib_compress_bound(compressor.get(), size_t(rows.size()))),
        Qt::Uninitialized);
    const size_t packedSize =
        libdeflate_zlib_compress(compressor.get(), rows.constData(), size_t(rows.size()),
                                 packed.data(), size_t(packed.size()));
    if (packedSize == 0)
        return {};

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png.reserve(qsizetype(packedSize) + 64);
    QByteArray header;
    appendUint32(header, quint32(image.width()));
    appendUint32(header, quint32(image.height()));
    const char rest[5] = {8, char(channels == 3 ? 2 : 6), 0, 0, 0}; // 8 bits, RGB or RGBA
    header.append(rest, 5);
    appendChunk(png, "IHDR", header.constData(), header.size());
    // Chunks stay well under the 2^31 limit of a chunk length.
    constexpr size_t chunkBytes = 1 << 20;
    // A stream of 2.5 MiB becomes chunks of 1, 1 and 0.5 MiB; a reader joins them into one stream
    // again.
    for (size_t at = 0; at < packedSize; at += chunkBytes)
        appendChunk(png, "IDAT", packed.constData() + at,
                    qsizetype(std::min(chunkBytes, packedSize - at)));
    appendChunk(png, "IEND", nullptr, 0);
    return png;
}
