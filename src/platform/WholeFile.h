#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// Pictures written whole or not at all: the bytes go to a temporary file beside the target,
// reach the disk, and only then take the target's name. A full disk or a killed process leaves
// the earlier file (or none), never a cut-off one.
namespace WholeFile {

// Replaces `path` with `bytes`. The error text, or empty when written.
QString replace(const QString& path, const QByteArray& bytes);

// Writes `bytes` under the first of `candidates(1)`, `candidates(2)`, ... that no file has yet
// (at most `tries`), never over another file. The error text, or empty when written.
template <typename Candidate>
QString create(const QString& folder, Candidate candidates, int tries, const QByteArray& bytes);

// Removes the temporary files a killed write left in `folder` (never one another running copy
// of the app is still writing); how many went.
int removeLeftovers(const QString& folder);

namespace detail {
// A temporary file, written and held open (and locked, so that removeLeftovers passes it by)
// until it has taken its name or is discarded.
class Temporary {
public:
    Temporary() = default;
    Temporary(QString path, int fd) : path(std::move(path)), fd(fd) {}
    ~Temporary();
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    bool isNull() const { return fd < 0; }

    QString path;

private:
    int fd = -1;
};

// Writes the temporary file; a null one with `error` set when that failed.
std::unique_ptr<Temporary> writeTemporary(const QString& folder, const QByteArray& bytes,
                                          QString& error);
// Gives `temporary` the name `path` unless a file has it: 1 done, 0 taken, -1 failed.
int claim(const Temporary& temporary, const QString& path, QString& error);
void discard(const Temporary& temporary);
} // namespace detail

template <typename Candidate>
QString create(const QString& folder, Candidate candidates, int tries, const QByteArray& bytes)
{
    QString error;
    const std::unique_ptr<detail::Temporary> temporary =
        detail::writeTemporary(folder, bytes, error);
    if (!temporary)
        return error;
    for (int n = 1; n <= tries; ++n) {
        const int claimed = detail::claim(*temporary, candidates(n), error);
        if (claimed == 1)
            return {};
        if (claimed < 0)
            break;
    }
    detail::discard(*temporary);
    return error.isEmpty() ? QStringLiteral("No free file name in %1").arg(folder) : error;
}

} // namespace WholeFile
