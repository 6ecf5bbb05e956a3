#pragma once

#include <QByteArray>
#include <QString>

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

namespace detail {
// Writes the temporary file; its path, or empty with `error` set.
QString writeTemporary(const QString& folder, const QByteArray& bytes, QString& error);
// Gives `temporary` the name `path` unless a file has it: 1 done, 0 taken, -1 failed.
int claim(const QString& temporary, const QString& path, QString& error);
void discard(const QString& temporary);
} // namespace detail

template <typename Candidate>
QString create(const QString& folder, Candidate candidates, int tries, const QByteArray& bytes)
{
    QString error;
    const QString temporary = detail::writeTemporary(folder, bytes, error);
    if (temporary.isEmpty())
        return error;
    for (int n = 1; n <= tries; ++n) {
        const int claimed = detail::claim(temporary, candidates(n), error);
        if (claimed == 1)
            return {};
        if (claimed < 0)
            break;
    }
    detail::discard(temporary);
    return error.isEmpty() ? QStringLiteral("No free file name in %1").arg(folder) : error;
}

} // namespace WholeFile
