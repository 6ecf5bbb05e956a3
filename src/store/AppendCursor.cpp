#include "store/AppendCursor.h"

#include "store/AppendLog.h"

namespace {

constexpr const char* selectLastId = "SELECT MAX(ID) FROM LARKWAY";

QByteArray joined(const QList<QuestStore::Read>& reads)
{
    QByteArray text;
    for (const QuestStore::Read& read : reads)
        text += read.sql + ';';
    return text;
}

bool allRead(const QList<QuestStore::Rows>& rows)
{
    for (const QuestStore::Rows& each : rows)
        if (!each.ok())
            return false;
    return true;
}

// The highest ID from selectLastId's rows; the lowest possible one when the table is empty.
qint64 highestId(const QuestStore::Rows& rows)
{
    if (rows.rows.isEmpty() || rows.rows.first().value(0).isNull())
        return std::numeric_limits<qint64>::min();
    return rows.rows.first().value(0).integer();
}

} // namespace

AppendCursor::Result AppendCursor::read(const QuestStore& store, const QList<QuestStore::Read>& all,
                                        const AppendedReads& appended, const UpdatedReads& updated)
{
    // Taken before the read: a write in between leaves an older stamp, which at worst makes the
    // next call read what it already holds.
    const QString path = store.databasePath();
    const std::optional<DatabaseStamp> now = DatabaseStamp::of(path);
    const bool same = stamp && statements == joined(all);
    if (same && now && *now == *stamp)
        return {};
    std::optional<QList<AppendLog::RowChange>> changes;
    if (same && now && followable)
        changes = AppendLog::changesBetween(path, *stamp, *now);
    if (changes) {
        // A row appended since is read whole with the appended ones.
        changes->removeIf([this](const AppendLog::RowChange& row) { return row.id > lastId; });
        if (changes->isEmpty() || updated) {
            QList<QuestStore::Read> reads = appended(lastId);
            if (!changes->isEmpty()) {
                QList<qint64> ids;
                ids.reserve(changes->size());
                for (const AppendLog::RowChange& row : *changes)
                    ids.append(row.id);
                reads.append(updated(ids));
            }
            reads.append({selectLastId, {}, {}});
            QList<QuestStore::Rows> rows = store.readTogether(reads);
            // The updates are those up to `now`: a write during the read could be taken twice.
            if (allRead(rows) && now->schemaCookie == stamp->schemaCookie &&
                (changes->isEmpty() || DatabaseStamp::of(path) == now)) {
                lastId = qMax(lastId, highestId(rows.takeLast()));
                stamp = now;
                return {Change::appended, std::move(rows), std::move(*changes)};
            }
        }
    }
    return readAll(store, all, now);
}

AppendCursor::Result AppendCursor::readAll(const QuestStore& store,
                                           const QList<QuestStore::Read>& all,
                                           const std::optional<DatabaseStamp>& now)
{
    QList<QuestStore::Read> reads = all;
    reads.append({selectLastId, {}, {}});
    reads.append({QuestStore::selectSchema, {}, {}});
    QList<QuestStore::Rows> rows = store.readTogether(reads);
    const bool trusted = allRead(rows);
    followable = QuestStore::isOwnSchema(rows.takeLast());
    lastId = highestId(rows.takeLast());
    stamp = trusted ? now : std::nullopt;
    statements = joined(all);
    return {Change::everything, std::move(rows), {}};
}
