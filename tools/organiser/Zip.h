#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace organiser {

// One file of a ZIP archive: its name inside (UTF-8) and the file it copies.
struct ZipEntry {
    std::string name;
    std::filesystem::path file;
    std::time_t modified = 0;
};

// A ZIP archive of stored (uncompressed) entries, as photos gain nothing from deflating, read
// straight from the files as it is sent: nothing is copied to disk or held in memory beyond the
// headers. Each file is opened and read once for its checksum by open(); what is sent is what
// was read then, even if a file is replaced meanwhile.
class ZipStream {
public:
    ZipStream() = default;
    ~ZipStream();
    ZipStream(const ZipStream&) = delete;
    ZipStream& operator=(const ZipStream&) = delete;

    // Returns an empty text, or what went wrong.
    std::string open(const std::vector<ZipEntry>& entries);
    uint64_t size() const { return total; }
    // Up to `size` bytes from `offset`; 0 at the end, -1 when a file cannot be read.
    long read(uint64_t offset, char* buffer, size_t size) const;

private:
    struct Piece {
        uint64_t start = 0;
        uint64_t size = 0;
        std::string bytes; // a header, or empty for a file's data
        int fd = -1;
    };
    std::vector<Piece> pieces;
    uint64_t total = 0;
};

} // namespace organiser
