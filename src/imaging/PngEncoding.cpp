#include "imaging/PngEncoding.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// A middle zlib level over rows filtered as libpng's default writer does: a little larger than
// Qt's default file, several times quicker, and in bands over the machine's cores.
constexpr int compressionLevel = 4;
constexpr int minimumBandRows = 64;
constexpr int maximumBands = 16;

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
    if (size > 0)
        out.append(data, size);
    appendUint32(out, quint32(crc32(0, reinterpret_cast<const Bytef*>(out.constData() + start),
                                    uInt(size + 4))));
}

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

// One row as PNG bytes: RGB or RGBA, straight colour (an opaque image reads the same either way).
void rowBytes(const QImage& image, int y, int channels, uchar* out)
{
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x, out += channels) {
        out[0] = uchar(qRed(line[x]));
        out[1] = uchar(qGreen(line[x]));
        out[2] = uchar(qBlue(line[x]));
        if (channels == 4)
            out[3] = uchar(qAlpha(line[x]));
    }
}

uchar paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    return uchar(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Each row gets the filter whose bytes sum smallest as signed values, the usual heuristic.
void filterRow(const uchar* row, const uchar* above, qsizetype length, int bpp, uchar* out,
               std::vector<uchar>& scratch)
{
    scratch.resize(size_t(length) * 4);
    uchar* candidate[4] = {scratch.data(), scratch.data() + length, scratch.data() + 2 * length,
                           scratch.data() + 3 * length};
    long sums[4] = {0, 0, 0, 0};
    for (qsizetype i = 0; i < length; ++i) {
        const int a = i >= bpp ? row[i - bpp] : 0;
        const int b = above[i];
        const int c = i >= bpp ? above[i - bpp] : 0;
        const uchar values[4] = {row[i], uchar(row[i] - a), uchar(row[i] - b),
                                 uchar(row[i] - paeth(a, b, c))};
        for (int f = 0; f < 4; ++f) {
            candidate[f][i] = values[f];
            sums[f] += std::abs(int(static_cast<signed char>(values[f])));
        }
    }
    static const uchar type[4] = {0, 1, 2, 4}; // None, Sub, Up, Paeth
    const int best = int(std::min_element(sums, sums + 4) - sums);
    out[0] = type[best];
    std::copy(candidate[best], candidate[best] + length, out + 1);
}

struct Band {
    int first = 0;
    int end = 0;
    QByteArray deflated;
    uLong adler = 1;
    qsizetype rawSize = 0;
    bool ok = false;
};

std::atomic<int> threadLimit{0};

// Filters and packs rows [first, end) as a piece of one deflate stream: every band but the last
// ends on a byte boundary with no final block, so the pieces join end to end. Rows go to zlib one
// at a time, so a band holds only its compressed bytes.
void packBand(const QImage& image, int channels, bool last, Band& band)
{
    const qsizetype length = qsizetype(image.width()) * channels;
    const auto bytes = static_cast<size_t>(length);
    std::vector<uchar> above(bytes, 0);
    std::vector<uchar> row(bytes);
    std::vector<uchar> filtered(bytes + 1);
    std::vector<uchar> scratch;
    std::vector<uchar> out(size_t(1) << 16);
    if (band.first > 0)
        rowBytes(image, band.first - 1, channels, above.data());

    z_stream stream{};
    if (deflateInit2(&stream, compressionLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    // Drains zlib into the band until it has nothing more for `flush`.
    const auto run = [&](int flush) {
        int result = Z_OK;
        do {
            stream.next_out = out.data();
            stream.avail_out = uInt(out.size());
            result = deflate(&stream, flush);
            if (result == Z_STREAM_ERROR)
                return false;
            band.deflated.append(reinterpret_cast<const char*>(out.data()),
                                 qsizetype(out.size() - stream.avail_out));
        } while (stream.avail_out == 0);
        return flush != Z_FINISH || result == Z_STREAM_END;
    };
    bool ok = true;
    for (int y = band.first; ok && y < band.end; ++y) {
        rowBytes(image, y, channels, row.data());
        filterRow(row.data(), above.data(), length, channels, filtered.data(), scratch);
        std::swap(row, above);
        band.adler = adler32(band.adler, filtered.data(), uInt(filtered.size()));
        band.rawSize += qsizetype(filtered.size());
        stream.next_in = filtered.data();
        stream.avail_in = uInt(filtered.size());
        ok = run(Z_NO_FLUSH) && stream.avail_in == 0;
    }
    band.ok = ok && run(last ? Z_FINISH : Z_SYNC_FLUSH);
    deflateEnd(&stream);
}

} // namespace

QByteArray PngEncoding::pngRepresentation(const QImage& source)
{
    if (source.isNull())
        return {};
    // Straight colour, as PNG stores it; premultiplied opaque pixels already are.
    QImage image = source;
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32 &&
        image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                              : QImage::Format_RGB32);
    const int channels = isOpaque(image) ? 3 : 4;
    if (channels == 4 && image.format() == QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32);

    const int height = image.height();
    const int limit = threadLimit.load();
    const int cores = limit > 0 ? limit : int(std::max(1u, std::thread::hardware_concurrency()));
    const int bandCount = std::clamp(std::min(cores, height / minimumBandRows), 1, maximumBands);
    std::vector<Band> bands(static_cast<size_t>(bandCount));
    for (int i = 0; i < bandCount; ++i) {
        bands[size_t(i)].first = int(qint64(height) * i / bandCount);
        bands[size_t(i)].end = int(qint64(height) * (i + 1) / bandCount);
    }
    {
        std::vector<std::thread> helpers;
        for (int i = 1; i < bandCount; ++i)
            helpers.emplace_back(packBand, std::cref(image), channels, i == bandCount - 1,
                                 std::ref(bands[size_t(i)]));
        packBand(image, channels, bandCount == 1, bands[0]);
        for (std::thread& helper : helpers)
            helper.join();
    }

    // The zlib stream is the IDAT chunks' data joined: its header, the bands, its checksum. Each
    // band is copied in and freed at once, so the file and the bands are not both held whole.
    constexpr qsizetype chunkBytes = 1 << 20;
    qsizetype total = 0;
    uLong adler = 1;
    for (const Band& band : bands) {
        if (!band.ok)
            return {};
        total += band.deflated.size() + 12 * (band.deflated.size() / chunkBytes + 1);
        adler = adler32_combine(adler, band.adler, z_off_t(band.rawSize));
    }
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png.reserve(total + 128);
    QByteArray header;
    appendUint32(header, quint32(image.width()));
    appendUint32(header, quint32(height));
    const char rest[5] = {8, char(channels == 3 ? 2 : 6), 0, 0, 0}; // 8 bits, RGB or RGBA
    header.append(rest, 5);
    appendChunk(png, "IHDR", header.constData(), header.size());
    appendChunk(png, "IDAT", "\x78\x01", 2); // zlib header: deflate, 32 KiB window, fastest
    for (Band& band : bands) {
        const QByteArray& data = band.deflated;
        for (qsizetype at = 0; at < data.size(); at += chunkBytes)
            appendChunk(png, "IDAT", data.constData() + at, std::min(chunkBytes, data.size() - at));
        band.deflated = QByteArray();
    }
    QByteArray checksum;
    appendUint32(checksum, quint32(adler));
    appendChunk(png, "IDAT", checksum.constData(), checksum.size());
    appendChunk(png, "IEND", nullptr, 0);
    return png;
}

void PngEncoding::setThreadLimit(int threads)
{
    threadLimit.store(std::max(0, threads));
}
