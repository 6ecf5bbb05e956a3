/*
 * Runs the statement again only if the file's stamp or the SQL differs or the last read failed,
 * then compares the rows, so a rewritten file with equal rows still counts as unchanged.
 */
#include "store/CachedRows.h"

const QuestStore::Rows& CachedRows::read(const QuestStore& store, QByteArrayView sql,
                                         bool& changed, const QuestStore::RowFilter& keep)
{
    // Taken before the read: a write in between leaves an older stamp, so the next call reads.
    const std::optional<DatabaseStamp> now = DatabaseStamp::of(store.databasePath());
    changed = !(now && stamp && *now == *stamp && statement == sql &&
                rows.status == QuestStore::Rows::Status::Read);
    if (!changed)
        return rows;
    QuestStore::Rows fresh = store.readRows(sql, {}, keep);
    const bool sameStatement = statement == sql;
    changed = !(sameStatement && fresh.status == QuestStore::Rows::Status::Read &&
                rows.status == QuestStore::Rows::Status::Read && fresh.rows == rows.rows);
    rows = std::move(fresh);
    statement = sql.toByteArray();
    // A failed read keeps no stamp, which makes the next call run the statement again.
    stamp = rows.status == QuestStore::Rows::Status::Read ? now : std::nullopt;
    return rows;
}
