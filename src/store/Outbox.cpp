/*
 * Queues events in an SQLite file until they are confirmed, and keeps named marks beside them. The
 * methods that use the tables reach them through open(), which makes or reopens the connection on
 * demand. append() and setMark() may create the file; the reading and removing methods check
 * exists() first, so asking about an absent outbox does not make one. A sender takes a batch from
 * oldest() and passes the last number the server has to removeThrough().
 */
#include "store/Outbox.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include "platform/Console.h"
#include "store/Sqlite.h"

namespace {

// AUTOINCREMENT: a number, once given, is never given again, also after the newest events were
// sent and removed; the server keeps one event per number.
constexpr const char* createEvents = "CREATE TABLE IF NOT EXISTS EVENTS (SEQ INTEGER PRIMARY KEY "
                                     "AUTOINCREMENT, FIELDS TEXT NOT NULL)";
constexpr const char* createMarks = "CREATE TABLE IF NOT EXISTS MARKS (NAME TEXT PRIMARY KEY)";
constexpr const char* insertEvent = "INSERT INTO EVENTS (FIELDS) VALUES (?)";
constexpr const char* selectOldest = "SELECT SEQ, FIELDS FROM EVENTS ORDER BY SEQ LIMIT ?";
constexpr const char* deleteThrough = "DELETE FROM EVENTS WHERE SEQ <= ?";
constexpr const char* countEvents = "SELECT COUNT(*) FROM EVENTS";
constexpr const char* selectMark = "SELECT 1 FROM MARKS WHERE NAME = ?";
// Setting a mark a second time changes nothing and is no error.
constexpr const char* insertMark = "INSERT OR IGNORE INTO MARKS (NAME) VALUES (?)";

void logFailure(const Database& db, const char* what)
{
    Console::log(
        QStringLiteral("outbox.db: %1 failed: %2").arg(QLatin1String(what), db.errorMessage()));
}

} // namespace

Outbox::Outbox(QString folder) : folder(std::move(folder)) {}

// Defined here, where Database is a complete type, because the header only declares it and
// unique_ptr needs the whole type to delete it.
Outbox::~Outbox() = default;

QString Outbox::path() const
{
    return QDir(folder).filePath(fileName);
}

bool Outbox::exists() const
{
    return QFileInfo::exists(path());
}

void Outbox::close()
{
    db.reset();
}

Database* Outbox::open()
{
    // A file removed behind the connection's back (the folder emptied) is a new outbox.
    if (db && exists())
        return db.get();
    // The old connection still refers to the removed file, so it is dropped before the path is
    // opened again.
    db.reset();
    if (folder.isEmpty())
        return nullptr;
    auto opened = std::make_unique<Database>(path());
    if (!opened->isOpen()) {
        logFailure(*opened, "open");
        return nullptr;
    }
    // The write-ahead log without a sync per commit: an app killed keeps every event, and only
    // the machine losing power can take the last ones.
    {
        Statement wal(*opened, "PRAGMA journal_mode=WAL");
        wal.step();
    }
    if (!opened->exec("PRAGMA synchronous=NORMAL") || !opened->exec(createEvents) ||
        !opened->exec(createMarks)) {
        logFailure(*opened, "create");
        return nullptr;
    }
    // Kept only once both tables exist, so after a failure `db` stays empty and the next call
    // starts over.
    db = std::move(opened);
    return db.get();
}

qint64 Outbox::append(const QString& fields)
{
    Database* database = open();
    if (!database)
        return 0;
    Statement insert(*database, insertEvent);
    insert.bindText(1, fields);
    if (insert.step() != Step::Done) {
        logFailure(*database, "insert");
        return 0;
    }
    // SEQ is the table's INTEGER PRIMARY KEY and therefore its rowid. The numbering starts at 1,
    // which leaves 0 free to mean failure.
    return sqlite3_last_insert_rowid(database->handle());
}

QList<Outbox::Event> Outbox::oldest(int limit, qint64 maxChars)
{
    QList<Event> events;
    if (!exists())
        return events;
    Database* database = open();
    if (!database)
        return events;
    Statement select(*database, selectOldest);
    select.bindInt64(1, limit);
    qint64 chars = 0;
    while (select.step() == Step::Row) {
        Event event{select.columnInt64(0), select.columnText(1)};
        chars += event.fields.size();
        // The row that passes the limit is left for a later call. With maxChars 100 and texts of
        // 60, 30 and 20, the sum goes 60, 90, 110 and two events are returned. A first event of
        // 500 is returned alone, so a long one cannot block the queue.
        if (!events.isEmpty() && chars > maxChars)
            break;
        events << std::move(event);
    }
    return events;
}

bool Outbox::removeThrough(qint64 seq)
{
    Database* database = exists() ? open() : nullptr;
    if (!database)
        return false;
    Statement remove(*database, deleteThrough);
    remove.bindInt64(1, seq);
    // True also when no row was that old; false means there was no outbox to open or the statement
    // failed.
    return remove.step() == Step::Done;
}

int Outbox::waiting()
{
    Database* database = exists() ? open() : nullptr;
    if (!database)
        return 0;
    Statement count(*database, countEvents);
    return count.step() == Step::Row ? int(count.columnInt64(0)) : 0;
}

bool Outbox::hasMark(const QString& name)
{
    Database* database = exists() ? open() : nullptr;
    if (!database)
        return false;
    Statement select(*database, selectMark);
    select.bindText(1, name);
    return select.step() == Step::Row;
}

void Outbox::setMark(const QString& name)
{
    Database* database = open();
    if (!database)
        return;
    Statement insert(*database, insertMark);
    insert.bindText(1, name);
    if (insert.step() != Step::Done)
        logFailure(*database, "mark");
}
