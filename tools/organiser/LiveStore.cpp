/*
 * Keeps a live event's log in one SQLite table whose primary key is the cursor that readers resume
 * from. Entries go in through append, one transaction per batch, and come back through readSince,
 * one callback per row. Both use the same connection and the same failure text without a lock, so
 * callers must take turns. The table exists only once open has succeeded, which is why
 * openSqliteLiveStore hands out no store otherwise.
 */
#include "LiveStore.h"

#include <sqlite3.h>

#include "store/Sqlite.h"

namespace organiser {

namespace {

// AUTOINCREMENT never gives a cursor out twice. SQLite treats NULLs as distinct under UNIQUE, so
// the board's entries, with key_digest and seq both NULL, never count as duplicates.
const char schema[] =
    "CREATE TABLE IF NOT EXISTS entries (cursor INTEGER PRIMARY KEY AUTOINCREMENT, "
    "team TEXT NOT NULL, key_digest TEXT, seq INTEGER, at INTEGER NOT NULL, "
    "received INTEGER NOT NULL, kind TEXT NOT NULL, code_id INTEGER, category TEXT, "
    "points INTEGER, prize TEXT, answer TEXT, accepted INTEGER, UNIQUE (key_digest, seq))";
const char insertEntry[] =
    "INSERT OR IGNORE INTO entries (team, key_digest, seq, at, received, kind, code_id, "
    "category, points, prize, answer, accepted) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// readSince picks columns by position, so a change to this list must be matched there.
const char selectSince[] =
    "SELECT cursor, team, key_digest, seq, at, received, kind, code_id, category, points, prize, "
    "answer, accepted FROM entries WHERE cursor > ? ORDER BY cursor";

SqlValue optional(const std::optional<qint64>& value)
{
    return value ? SqlValue(*value) : SqlValue();
}

class SqliteLiveStore : public LiveStore {
public:
    explicit SqliteLiveStore(const QString& path) : db(path) {}

    bool open(QString& failure)
    {
        // WAL lets the board read while phones write; FULL syncs each commit, so an answered
        // batch is on disk.
        bool wal = false;
        if (db.isOpen()) {
            Statement mode = db.prepare("PRAGMA journal_mode=WAL");
            wal = mode.step() == Step::Row && mode.columnText(0) == QLatin1String("wal");
        }
        if (!wal || !db.exec("PRAGMA synchronous=FULL") || !db.exec(schema)) {
            failure = db.errorMessage();
            return false;
        }
        return true;
    }

    bool append(QList<LiveEntry>& entries) override
    {
        // IMMEDIATE takes the write lock now, so a busy database fails here, with nothing to roll
        // back.
        if (!db.exec("BEGIN IMMEDIATE"))
            return fail();
        Statement insert = db.prepare(insertEntry);
        for (LiveEntry& entry : entries) {
            insert.reset();
            // An empty but non-null category, prize or answer is stored as text; only a null one
            // becomes NULL.
            const bool bound = insert.bindAll(
                {entry.team,
                 entry.keyDigest.isEmpty() ? SqlValue()
                                           : SqlValue(QString::fromLatin1(entry.keyDigest)),
                 entry.keyDigest.isEmpty() ? SqlValue() : SqlValue(entry.seq), entry.at,
                 entry.received, entry.kind, optional(entry.codeId),
                 entry.category.isNull() ? SqlValue() : SqlValue(entry.category),
                 optional(entry.points), entry.prize.isNull() ? SqlValue() : SqlValue(entry.prize),
                 entry.answer.isNull() ? SqlValue() : SqlValue(entry.answer),
                 entry.accepted ? SqlValue(qint64(*entry.accepted)) : SqlValue()});
            if (!bound || insert.step() != Step::Done) {
                // Copied first, because ROLLBACK replaces the connection's message.
                const QString why = db.errorMessage();
                db.exec("ROLLBACK");
                failure = why;
                // Rows inserted earlier in the batch are gone too: if the third entry fails,
                // cursors 8 and 9 already given to the first two return to 0.
                for (LiveEntry& undone : entries)
                    undone.cursor = 0;
                return false;
            }
            // An ignored duplicate leaves the last rowid as it was: after a row stored at 41, it
            // would read 41 again, so zero changes must give 0.
            entry.cursor = db.changes() > 0 ? sqlite3_last_insert_rowid(db.handle()) : 0;
        }
        if (!db.exec("COMMIT")) {
            const QString why = db.errorMessage();
            db.exec("ROLLBACK");
            failure = why;
            for (LiveEntry& undone : entries)
                undone.cursor = 0;
            return false;
        }
        return true;
    }

    // Cursors start at 1, so 0 reads the whole log. Rows are visited as they are stepped, so a
    // false return may follow entries already delivered.
    bool readSince(qint64 cursor, const std::function<void(const LiveEntry&)>& visit) override
    {
        Statement select = db.prepare(selectSince);
        if (!select.bindInt64(1, cursor))
            return fail();
        for (;;) {
            const Step step = select.step();
            if (step == Step::Done)
                return true;
            if (step != Step::Row)
                return fail();
            LiveEntry entry;
            entry.cursor = select.columnInt64(0);
            entry.team = select.columnText(1);
            entry.keyDigest = select.columnText(2).toLatin1();
            entry.seq = select.columnInt64(3);
            entry.at = select.columnInt64(4);
            entry.received = select.columnInt64(5);
            entry.kind = select.columnText(6);
            // The NULL test keeps an absent code apart from a code of 0.
            if (!select.column(7).isNull())
                entry.codeId = select.columnInt64(7);
            entry.category = select.columnText(8);
            if (!select.column(9).isNull())
                entry.points = select.columnInt64(9);
            entry.prize = select.columnText(10);
            entry.answer = select.columnText(11);
            if (!select.column(12).isNull())
                entry.accepted = select.columnInt64(12) != 0;
            visit(entry);
        }
    }

    QString error() const override { return failure; }

private:
    bool fail()
    {
        failure = db.errorMessage();
        return false;
    }

    Database db;
    QString failure;
};

} // namespace

std::unique_ptr<LiveStore> openSqliteLiveStore(const QString& path, QString& failure)
{
    auto store = std::make_unique<SqliteLiveStore>(path);
    if (!store->open(failure))
        return nullptr;
    return store;
}

} // namespace organiser
