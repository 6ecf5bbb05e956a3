/*
 * Lays out a ZIP archive of uncompressed files without ever building it whole in memory or on
 * disk. open() reads each file through once for its checksum and size, and lists the archive as
 * pieces: header bytes held in memory, each followed by an open descriptor, with the directory
 * last. read() then serves any byte range from that list, so open() has to succeed first. Pieces
 * lie end to end in ascending order, which the binary search in read() relies on.
 */
#include "Zip.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace organiser {

namespace {

constexpr std::uint16_t version = 20;          // 2.0: stored entries
constexpr std::uint16_t utf8Names = 1u << 11;  // the general purpose flag for UTF-8 names
constexpr std::uint64_t largest = 0xFFFFFFFEu; // beyond this ZIP64 would be needed

// Low byte first, as ZIP wants, whatever the byte order of the machine.
void put16(std::string& out, std::uint16_t value)
{
    out += char(value & 0xFF);
    out += char(value >> 8);
}

void put32(std::string& out, std::uint32_t value)
{
    put16(out, std::uint16_t(value & 0xFFFF));
    put16(out, std::uint16_t(value >> 16));
}

// MS-DOS time and date, in local time as ZIP readers show them.
std::pair<std::uint16_t, std::uint16_t> dosTime(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    if (local.tm_year < 80)
        return {0, (1 << 5) | 1}; // 1980-01-01, the earliest a ZIP can say
    // Seconds are halved to fit five bits: 13:45:30 gives 26624 + 1440 + 15 = 28079.
    const auto time =
        std::uint16_t((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    // tm_year counts from 1900 and tm_mon from 0: 15 March 2024 gives (44 << 9) + (3 << 5) + 15 =
    // 22639.
    const auto date =
        std::uint16_t(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    return {time, date};
}

// Kept from the first pass because the directory repeats these values; entry i of the list matches
// index i here.
struct Written {
    std::uint32_t crc = 0;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
};

} // namespace

ZipStream::~ZipStream()
{
    for (const Piece& piece : pieces)
        if (piece.fd >= 0)
            ::close(piece.fd);
}

// Returns an empty text, or what went wrong. Descriptors already in the list stay open after a
// failure, until the destructor closes them.
std::string ZipStream::open(const std::vector<ZipEntry>& entries)
{
    std::vector<Written> written;
    std::uint64_t offset = 0;
    char buffer[64 * 1024];
    const auto add = [this](std::string bytes, int fd, std::uint64_t size) {
        Piece piece;
        piece.start = total;
        // Taken before the move below, which may empty `bytes`.
        piece.size = fd >= 0 ? size : bytes.size();
        piece.bytes = std::move(bytes);
        piece.fd = fd;
        total += piece.size;
        pieces.push_back(std::move(piece));
    };
    for (const ZipEntry& entry : entries) {
        const int fd = ::open(entry.file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return "cannot read " + entry.file.string();
        Written w;
        std::uint64_t size = 0;
        uLong crc = crc32(0, nullptr, 0);
        for (;;) {
            // `size` doubles as the read position, so a retry after EINTR resumes at the same
            // byte.
            const ssize_t got = ::pread(fd, buffer, sizeof buffer, off_t(size));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                ::close(fd);
                return "cannot read " + entry.file.string();
            }
            if (got == 0)
                break;
            crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer), uInt(got));
            size += std::uint64_t(got);
        }
        // Checked before the casts below narrow both to 32 bits. The descriptor is in no piece
        // yet, so the destructor would miss it.
        if (size > largest || offset > largest) {
            ::close(fd);
            return "the archive would be too large";
        }
        w.crc = std::uint32_t(crc);
        w.size = std::uint32_t(size);
        w.offset = std::uint32_t(offset);

        const auto [time, date] = dosTime(entry.modified);
        std::string header;
        put32(header, 0x04034b50);
        put16(header, version);
        put16(header, utf8Names);
        put16(header, 0); // stored
        put16(header, time);
        put16(header, date);
        put32(header, w.crc);
        // Compressed and plain size, equal for a stored entry.
        put32(header, w.size);
        put32(header, w.size);
        put16(header, std::uint16_t(entry.name.size()));
        put16(header, 0);
        header += entry.name;
        // The fixed part is 30 bytes: a 5-letter name and 100 bytes of data move the next header
        // on by 135.
        offset += header.size() + size;
        add(std::move(header), -1, 0);
        // From here the piece owns the descriptor, and read() uses it.
        add({}, fd, size);
        written.push_back(w);
    }

    std::string directory;
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto [time, date] = dosTime(entries[i].modified);
        put32(directory, 0x02014b50);
        put16(directory, version);
        put16(directory, version);
        put16(directory, utf8Names);
        put16(directory, 0);
        put16(directory, time);
        put16(directory, date);
        put32(directory, written[i].crc);
        put32(directory, written[i].size);
        put32(directory, written[i].size);
        put16(directory, std::uint16_t(entries[i].name.size()));
        put16(directory, 0); // extra
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, written[i].offset);
        directory += entries[i].name;
    }
    // `offset` is now where the directory starts; the end record has 32 bits for it and 16 for the
    // count.
    if (offset > largest || entries.size() > 0xFFFF)
        return "the archive would be too large";
    std::string end;
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    put16(end, std::uint16_t(entries.size()));
    put16(end, std::uint16_t(entries.size()));
    put32(end, std::uint32_t(directory.size()));
    put32(end, std::uint32_t(offset));
    put16(end, 0);
    add(directory + end, -1, 0);
    return {};
}

// Returns the bytes copied, possibly fewer than asked, 0 past the end, or -1 on failure.
long ZipStream::read(std::uint64_t offset, char* buffer, size_t size) const
{
    // Finds the first piece starting after `offset`; the one before it holds the byte. With starts
    // 0, 35 and 135, offset 40 lands 5 bytes into the second.
    auto piece = std::upper_bound(pieces.begin(), pieces.end(), offset,
                                  [](std::uint64_t at, const Piece& p) { return at < p.start; });
    if (piece == pieces.begin())
        return offset >= total ? 0 : -1;
    --piece;
    size_t done = 0;
    for (; piece != pieces.end() && done < size; ++piece) {
        const std::uint64_t from = offset + done - piece->start;
        // Passes over empty files, and an offset past the last piece.
        if (from >= piece->size)
            continue;
        const size_t want = size_t(std::min<std::uint64_t>(size - done, piece->size - from));
        if (piece->fd < 0) {
            std::memcpy(buffer + done, piece->bytes.data() + from, want);
            done += want;
            continue;
        }
        const ssize_t got = ::pread(piece->fd, buffer + done, want, off_t(from));
        if (got <= 0)
            return done > 0 ? long(done) : -1; // a file shrank: the archive cannot be whole
        done += size_t(got);
        // Going on to the next piece after a short read would misplace its bytes; the caller can
        // resume from the count returned.
        if (size_t(got) < want)
            break;
    }
    return long(done);
}

} // namespace organiser
