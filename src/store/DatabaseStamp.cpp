/*
 * Takes the metadata and header bytes through one descriptor, so both describe the same file even
 * if the path is replaced meanwhile. The log beside it is looked up by name.
 */
#include "store/DatabaseStamp.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

qint64 nanoseconds(const struct timespec& time)
{
    // Widened before multiplying; 2 s and 5 ns give 2000000005.
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

} // namespace

std::optional<DatabaseStamp> DatabaseStamp::of(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int file = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return std::nullopt;
    struct stat status {};
    // The header from the change counter (offset 24) to the schema cookie (offset 40).
    unsigned char header[20] = {};
    const bool read = ::fstat(file, &status) == 0 && ::pread(file, header, 20, 24) == 20;
    ::close(file);
    // A file shorter than 44 bytes, such as an empty one, has no stamp either.
    if (!read)
        return std::nullopt;
    DatabaseStamp stamp;
    stamp.device = quint64(status.st_dev);
    stamp.inode = quint64(status.st_ino);
    stamp.size = qint64(status.st_size);
    stamp.modifiedNs = nanoseconds(status.st_mtim);
    // Offsets count from byte 24 of the file; bytes 0, 0, 1, 2 give 258.
    const auto bigEndian = [&header](int offset) {
        return quint32(header[offset]) << 24 | quint32(header[offset + 1]) << 16 |
               quint32(header[offset + 2]) << 8 | quint32(header[offset + 3]);
    };
    stamp.changeCounter = bigEndian(0);
    stamp.schemaCookie = bigEndian(16);
    struct stat wal {};
    // Without a log the size stays -1, distinct from an empty log's 0.
    if (::stat((name + "-wal").constData(), &wal) == 0) {
        stamp.walSize = qint64(wal.st_size);
        stamp.walModifiedNs = nanoseconds(wal.st_mtim);
    }
    return stamp;
}
