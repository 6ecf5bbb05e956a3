#include "store/AppendLog.h"

#include <QMutex>

namespace {

struct Write {
    QString path;
    DatabaseStamp before;
    DatabaseStamp after;
    QList<AppendLog::RowChange> updated; // none: rows were appended
};

// Enough for a screen left unseen through hundreds of scans; one away longer reads everything.
// Held for all files together, so a process that goes through many folders (the tests, the
// fuzzers) keeps no more.
constexpr qsizetype kept = 1024;

struct Log {
    QMutex mutex;
    QList<Write> writes; // oldest first
};

// Every QuestStore of the process writes the same files, so they share one log.
Log& log()
{
    static Log shared;
    return shared;
}

bool sameFile(const DatabaseStamp& one, const DatabaseStamp& other)
{
    return one.device == other.device && one.inode == other.inode;
}

void add(const QString& path, const std::optional<DatabaseStamp>& before,
         const std::optional<DatabaseStamp>& after, const QList<AppendLog::RowChange>& updated)
{
    if (!before || !after || !sameFile(*before, *after) ||
        after->changeCounter != before->changeCounter + 1 ||
        after->schemaCookie != before->schemaCookie || before->walSize >= 0 || after->walSize >= 0)
        return;
    Log& shared = log();
    QMutexLocker lock(&shared.mutex);
    if (shared.writes.size() == kept)
        shared.writes.removeFirst();
    shared.writes.append({path, *before, *after, updated});
}

} // namespace

namespace AppendLog {

void record(const QString& path, const std::optional<DatabaseStamp>& before,
            const std::optional<DatabaseStamp>& after)
{
    add(path, before, after, {});
}

void recordUpdates(const QString& path, const std::optional<DatabaseStamp>& before,
                   const std::optional<DatabaseStamp>& after, const QList<RowChange>& rows)
{
    if (!rows.isEmpty())
        add(path, before, after, rows);
}

std::optional<QList<RowChange>> changesBetween(const QString& path, const DatabaseStamp& from,
                                               const DatabaseStamp& to)
{
    if (from == to)
        return QList<RowChange>();
    Log& shared = log();
    QMutexLocker lock(&shared.mutex);
    const QList<Write>& writes = shared.writes;
    // The latest write to this file that started from `from`, then each later one to it, which
    // must start where the one before it ended.
    qsizetype index = writes.size() - 1;
    while (index >= 0 && !(writes[index].path == path && writes[index].before == from))
        --index;
    if (index < 0)
        return std::nullopt;
    QList<RowChange> changes;
    DatabaseStamp at = from;
    for (; index < writes.size(); ++index) {
        const Write& write = writes[index];
        if (write.path != path)
            continue;
        if (write.before != at)
            return std::nullopt;
        for (const RowChange& row : write.updated) {
            // A row updated again keeps what it was at `from`.
            auto earlier = std::find_if(changes.begin(), changes.end(),
                                        [&](const RowChange& seen) { return seen.id == row.id; });
            if (earlier == changes.end())
                changes.append(row);
            else
                earlier->after = row.after;
        }
        at = write.after;
        if (at == to)
            return changes;
    }
    return std::nullopt;
}

bool onlyAppends(const QString& path, const DatabaseStamp& from, const DatabaseStamp& to)
{
    const std::optional<QList<RowChange>> changes = changesBetween(path, from, to);
    return changes && changes->isEmpty();
}

} // namespace AppendLog
