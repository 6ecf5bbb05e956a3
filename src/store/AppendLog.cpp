#include "store/AppendLog.h"

#include <QList>
#include <QMutex>

namespace {

struct Append {
    QString path;
    DatabaseStamp before;
    DatabaseStamp after;
};

// Enough for a screen left unseen through hundreds of scans; one away longer reads everything.
// Held for all files together, so a process that goes through many folders (the tests, the
// fuzzers) keeps no more.
constexpr qsizetype kept = 1024;

struct Log {
    QMutex mutex;
    QList<Append> appends; // oldest first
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

} // namespace

namespace AppendLog {

void record(const QString& path, const std::optional<DatabaseStamp>& before,
            const std::optional<DatabaseStamp>& after)
{
    if (!before || !after || !sameFile(*before, *after) ||
        after->changeCounter != before->changeCounter + 1 ||
        after->schemaCookie != before->schemaCookie || before->walSize >= 0 || after->walSize >= 0)
        return;
    Log& shared = log();
    QMutexLocker lock(&shared.mutex);
    if (shared.appends.size() == kept)
        shared.appends.removeFirst();
    shared.appends.append({path, *before, *after});
}

bool onlyAppends(const QString& path, const DatabaseStamp& from, const DatabaseStamp& to)
{
    if (from == to)
        return true;
    Log& shared = log();
    QMutexLocker lock(&shared.mutex);
    const QList<Append>& appends = shared.appends;
    // The latest append to this file that started from `from`, then each later one to it,
    // which must start where the one before it ended.
    qsizetype index = appends.size() - 1;
    while (index >= 0 && !(appends[index].path == path && appends[index].before == from))
        --index;
    if (index < 0)
        return false;
    DatabaseStamp at = from;
    for (; index < appends.size(); ++index) {
        if (appends[index].path != path)
            continue;
        if (appends[index].before != at)
            return false;
        at = appends[index].after;
        if (at == to)
            return true;
    }
    return false;
}

} // namespace AppendLog
