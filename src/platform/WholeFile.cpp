#include "platform/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

namespace WholeFile {

namespace detail {

// Plain system calls, each result checked: QFileDevice takes a short write on a full disk for a
// whole one, and QSaveFile then commits the cut-off file.
QString writeTemporary(const QString& folder, const QByteArray& bytes, QString& error)
{
    if (bytes.isEmpty()) {
        error = QStringLiteral("No picture to write"); // never an empty file in its place
        return {};
    }
    QByteArray name =
        QFile::encodeName(QDir(folder).filePath(QStringLiteral(".larkway-XXXXXX.part")));
    const int fd = ::mkstemps(name.data(), 5);
    if (fd < 0) {
        error = errorText(errno);
        return {};
    }
    int failure = 0;
    if (::fchmod(fd, 0644) != 0)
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
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure != 0) {
        ::unlink(name.constData());
        error = errorText(failure);
        return {};
    }
    return QFile::decodeName(name);
}

int claim(const QString& temporary, const QString& path, QString& error)
{
    // Both fail when the name is taken, so no other file is ever replaced; the link serves file
    // systems that cannot rename that way.
    const QByteArray from = QFile::encodeName(temporary);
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

void discard(const QString& temporary)
{
    ::unlink(QFile::encodeName(temporary).constData());
}

} // namespace detail

QString replace(const QString& path, const QByteArray& bytes)
{
    if (path.isEmpty())
        return QStringLiteral("No place for the picture");
    QString error;
    const QString temporary = detail::writeTemporary(QFileInfo(path).path(), bytes, error);
    if (temporary.isEmpty())
        return error;
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) !=
        0) {
        error = errorText(errno);
        detail::discard(temporary);
        return error;
    }
    return {};
}

} // namespace WholeFile
