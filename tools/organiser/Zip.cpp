#include "Zip.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>

namespace {

constexpr std::uint16_t version = 20;          // 2.0: stored entries
constexpr std::uint16_t utf8Names = 1u << 11;  // the general purpose flag for UTF-8 names
constexpr std::uint64_t largest = 0xFFFFFFFEu; // beyond this ZIP64 would be needed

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
    const auto time =
        std::uint16_t((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    const auto date =
        std::uint16_t(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    return {time, date};
}

struct Written {
    std::uint32_t crc = 0;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
};

} // namespace

std::string writeZip(std::ostream& out, const std::vector<ZipEntry>& entries)
{
    std::vector<Written> written;
    std::uint64_t offset = 0;
    char buffer[64 * 1024];
    for (const ZipEntry& entry : entries) {
        std::ifstream in(entry.file, std::ios::binary);
        if (!in)
            return "cannot read " + entry.file.string();
        Written w;
        std::uint64_t size = 0;
        uLong crc = crc32(0, nullptr, 0);
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
            crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer), uInt(in.gcount()));
            size += std::uint64_t(in.gcount());
        }
        if (size > largest || offset > largest)
            return "the archive would be too large";
        w.crc = std::uint32_t(crc);
        w.size = std::uint32_t(size);
        w.offset = std::uint32_t(offset);
        in.clear();
        in.seekg(0);

        const auto [time, date] = dosTime(entry.modified);
        std::string header;
        put32(header, 0x04034b50);
        put16(header, version);
        put16(header, utf8Names);
        put16(header, 0); // stored
        put16(header, time);
        put16(header, date);
        put32(header, w.crc);
        put32(header, w.size);
        put32(header, w.size);
        put16(header, std::uint16_t(entry.name.size()));
        put16(header, 0);
        header += entry.name;
        out.write(header.data(), std::streamsize(header.size()));
        std::uint64_t copied = 0;
        while (copied < size && (in.read(buffer, std::streamsize(std::min<std::uint64_t>(
                                                     sizeof buffer, size - copied))) ||
                                 in.gcount() > 0)) {
            out.write(buffer, in.gcount());
            copied += std::uint64_t(in.gcount());
        }
        if (copied != size)
            return "the file changed while it was read: " + entry.file.string();
        offset += header.size() + size;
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
    out.write(directory.data(), std::streamsize(directory.size()));
    out.write(end.data(), std::streamsize(end.size()));
    out.flush();
    return out ? std::string() : std::string("cannot write the archive");
}
