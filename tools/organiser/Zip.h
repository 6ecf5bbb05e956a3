#pragma once

#include <ctime>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

// One file of a ZIP archive: its name inside (UTF-8) and the file it copies.
struct ZipEntry {
    std::string name;
    std::filesystem::path file;
    std::time_t modified = 0;
};

// Writes a ZIP archive of stored (uncompressed) entries, as photos gain nothing from deflating.
// Each file is read once for its checksum and once for its bytes. Returns an empty text, or
// what went wrong.
std::string writeZip(std::ostream& out, const std::vector<ZipEntry>& entries);
