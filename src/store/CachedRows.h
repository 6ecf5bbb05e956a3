#pragma once

#include <QByteArray>

#include <optional>

#include "store/DatabaseStamp.h"
#include "store/QuestStore.h"

// The rows of one fixed statement as last read, for screens that show them at every appearance:
// the statement runs again only when the database file changed since (or another statement is
// asked for), so a tab over ten thousand rows appears at once when nothing was scanned.
class CachedRows {
public:
    // `changed` is false when these are the rows of the last call (also when the file changed
    // elsewhere). `keep`, when given, picks the rows worth keeping, as QuestStore::readRows does.
    const QuestStore::Rows& read(const QuestStore& store, QByteArrayView sql, bool& changed,
                                 const QuestStore::RowFilter& keep = {});

private:
    QByteArray statement;
    std::optional<DatabaseStamp> stamp;
    QuestStore::Rows rows;
};
