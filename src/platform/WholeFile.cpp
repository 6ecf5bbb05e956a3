#include "platform/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every temporary file begins so; the rest of the name is mkstemps' six characters, ".part".
constexpr const char* leftoverPrefix = ".larkway-";

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

namespace WholeFile {

namespace detail {

// Plain system calls, each result checked: QFileDevice takes a short write on a full disk for a
// whole one, and QSaveFile then commits the cut-off file.
Temporary::~Temporary()
{
    if (fd >= 0)
        ::close(fd);
}

std::unique_ptr<Temporary> writeTemporary(const QString& folder, const QByteArray& bytes,
                                          QString& error)
{
    if (bytes.isEmpty()) {
        error = QStringLiteral("No picture to write"); // never an empty file in its place
        return {};
    }
    QByteArray name = QFile::encodeName(
        QDir(folder).filePath(QString::fromLatin1(leftoverPrefix) + QStringLiteral("XXXXXX.part")));
    const int fd = ::mkstemps(name.data(), 5);
    if (fd < 0) {
        error = errorText(errno);
        return {};
    }
    int failure = 0;
    // Held until the file has its name; removeLeftovers takes only files nobody holds.
    if (::flock(fd, LOCK_EX) != 0)
        failure = errno;
    if (failure == 0 && ::fchmod(fd, 0644) != 0)
        failure = errno;
    for (qsizetype done = 0; failure == 0 && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            failure = n < 0 ? errno : ENOSPC;
        else
            done += n;
    }
    if (failure == 0 && ::fsync(fd) != 0)
        failure = errno;
    if (failure != 0) {
        ::unlink(name.constData());
        ::close(fd);
        error = errorText(failure);
        return {};
    }
    return std::make_unique<Temporary>(QFile::decodeName(name), fd);
}

int claim(const Temporary& temporary, const QString& path, QString& error)
{
    // Both fail when the name is taken, so no other file is ever replaced; the link serves file
    // systems that cannot rename that way.
    const QByteArray from = QFile::encodeName(temporary.path);
    const QByteArray to = QFile::encodeName(path);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 1;
    if (errno == EEXIST)
        return 0;
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 1;
    }
    if (errno == EEXIST)
        return 0;
    error = errorText(errno);
    return -1;
}

void discard(const Temporary& temporary)
{
    ::unlink(QFile::encodeName(temporary.path).constData());
}

} // namespace detail

QString replace(const QString& path, const QByteArray& bytes)
{
    if (path.isEmpty())
        return QStringLiteral("No place for the picture");
    QString error;
    const std::unique_ptr<detail::Temporary> temporary =
        detail::writeTemporary(QFileInfo(path).path(), bytes, error);
    if (!temporary)
        return error;
    if (::rename(QFile::encodeName(temporary->path).constData(),
                 QFile::encodeName(path).constData()) != 0) {
        error = errorText(errno);
        detail::discard(*temporary);
        return error;
    }
    return {};
}

int removeLeftovers(const QString& folder)
{
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({QString::fromLatin1(leftoverPrefix) + QStringLiteral("??????.part")},
                      QDir::Files | QDir::Hidden | QDir::System);
    int removed = 0;
    for (const QString& name : names) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        // Opened without following a link, so only a file of our own is ever locked.
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

} // namespace WholeFile
