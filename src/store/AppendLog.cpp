#include "store/AppendLog.h"

#include <QHash>
#include <QList>
#include <QMutex>

namespace {

struct Append {
    DatabaseStamp before;
    DatabaseStamp after;
};

// Enough for a screen left unseen through a few hundred scans; one away longer reads everything.
constexpr qsizetype kept = 512;

struct Log {
    QMutex mutex;
    QHash<QString, QList<Append>> appends;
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
    QList<Append>& appends = shared.appends[path];
    if (appends.size() == kept)
        appends.removeFirst();
    appends.append({*before, *after});
}

bool onlyAppends(const QString& path, const DatabaseStamp& from, const DatabaseStamp& to)
{
    if (from == to)
        return true;
    Log& shared = log();
    QMutexLocker lock(&shared.mutex);
    const QList<Append> appends = shared.appends.value(path);
    // The latest append that started from `from`, then each one that started where the one
    // before it ended.
    qsizetype index = appends.size() - 1;
    while (index >= 0 && !(appends[index].before == from))
        --index;
    if (index < 0)
        return false;
    DatabaseStamp at = from;
    for (; index < appends.size(); ++index) {
        if (appends[index].before != at)
            return false;
        at = appends[index].after;
        if (at == to)
            return true;
    }
    return false;
}

} // namespace AppendLog
