#include "store/QuestStore.h"
#include "platform/Translation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "platform/Alerts.h"
#include "platform/Console.h"
#include "platform/Documents.h"
#include "store/AppendLog.h"
#include "store/DatabaseStamp.h"
#include "store/Sqlite.h"

// The hook that tells which rows an update changed, and how.
#define SQLITE_ENABLE_PREUPDATE_HOOK
#include <sqlite3.h>

#include <map>

namespace {

// The statements. Fixed text only: every value from a code goes in as a bound parameter.
constexpr const char* createQuest =
    "CREATE TABLE IF NOT EXISTS LARKWAY (ID INTEGER PRIMARY KEY AUTOINCREMENT, QRSTRING TEXT, "
    "CATEGORY TEXT, POINTS INTEGER, TITLE TEXT, DESCRIPTION TEXT, ANSWER TEXT, ACCEPTED TEXT, "
    "UPLOADED TEXT, CODEID INTEGER, CODESTYLE TEXT)";
constexpr const char* createAnswer = "CREATE TABLE IF NOT EXISTS LWANSWERS (ID INTEGER PRIMARY "
                                     "KEY AUTOINCREMENT, CODEID INTEGER, ANSWERID INTEGER, "
                                     "ANSWER TEXT)";
constexpr const char* dropQuest = "DROP TABLE IF EXISTS LARKWAY";
constexpr const char* dropAnswer = "DROP TABLE IF EXISTS LWANSWERS";

// The starting values of a row: 'null' stands for "not set", and only points rows count as
// accepted from the start.
constexpr const char* insertChallenge =
    "INSERT INTO LARKWAY (QRSTRING, CATEGORY, POINTS, TITLE, DESCRIPTION, ANSWER, ACCEPTED, "
    "UPLOADED, CODEID, CODESTYLE) VALUES (?, ?, ?, ?, ?, 'null', 'No', 'No', ?, ?)";
constexpr const char* insertPrize =
    "INSERT INTO LARKWAY (QRSTRING, CATEGORY, POINTS, TITLE, DESCRIPTION, ANSWER, ACCEPTED, "
    "UPLOADED, CODEID, CODESTYLE) VALUES (?, ?, 0, ?, 'null', 'null', 'null', 'null', ?, ?)";
constexpr const char* insertPoints =
    "INSERT INTO LARKWAY (QRSTRING, CATEGORY, POINTS, TITLE, DESCRIPTION, ANSWER, ACCEPTED, "
    "UPLOADED, CODEID, CODESTYLE) VALUES (?, ?, ?, 'null', 'null', 'null', 'Yes', 'null', ?, ?)";
constexpr const char* insertAnswer =
    "INSERT INTO LWANSWERS (ANSWERID, CODEID, ANSWER) VALUES (?, ?, ?)";
constexpr const char* findCode = "SELECT ID FROM LARKWAY WHERE QRSTRING = ? LIMIT 1";
// The approval screen's own statement, and its rows of one code.

// A feed's transaction, and the savepoint around each run of its inserts.
constexpr const char* beginTransaction = "BEGIN";
constexpr const char* commitTransaction = "COMMIT";
constexpr const char* rollbackTransaction = "ROLLBACK";
constexpr const char* beginRows = "SAVEPOINT feed_rows";
constexpr const char* keepRows = "RELEASE feed_rows";
constexpr const char* undoRows = "ROLLBACK TO feed_rows";
// Inserts under one savepoint: a failed one is undone by going back to the savepoint and
// writing the ones before it again, so a savepoint per row (two more statements each) is not
// needed.
constexpr int rowsPerSavepoint = 64;
// Makes the duplicate test a look-up; files from before it gain it with their next feed.
constexpr const char* indexCodes =
    "CREATE INDEX IF NOT EXISTS LARKWAY_QRSTRING ON LARKWAY (QRSTRING)";

// What the player is told.
const QString uhOh = QStringLiteral(QT_TRANSLATE_NOOP("Alerts", "Uh Oh!"));
const QString unreadableCode =
    QStringLiteral(QT_TRANSLATE_NOOP("QuestStore", "Unable to read Hunt Code. Please try again."));
const QString unsavedData =
    QStringLiteral(QT_TRANSLATE_NOOP("QuestStore", "Unable to save Hunt data. Please try again."));
const QString cannotOpenOrCreate =
    QStringLiteral(QT_TRANSLATE_NOOP("QuestStore", "Failed to open or create quest DB"));
const QString cannotCreate =
    QStringLiteral(QT_TRANSLATE_NOOP("QuestStore", "Failed to create quest DB"));
const QString cannotReset =
    QStringLiteral(QT_TRANSLATE_NOOP("QuestStore", "Failed to reset quest data"));
const QString reopenApp =
    QStringLiteral(QT_TRANSLATE_NOOP("QuestStore", "Please close / reopen the app to try again!"));
const QString tryAgain = QStringLiteral(QT_TRANSLATE_NOOP("QuestStore", "Please try again!"));

const QString unreadableHunt = QStringLiteral(QT_TRANSLATE_NOOP(
    "QuestStore", "The hunt data on this device cannot be read. Scanning a quest or start code "
                  "starts afresh."));

const QString unwritableHunt = QStringLiteral(QT_TRANSLATE_NOOP(
    "QuestStore", "Hunt data cannot be saved on this device: its storage is full or read-only. "
                  "Free some space, then reopen the app."));

// The files found unreadable at start in this run, until a new hunt replaces them.
QSet<QString>& unreadableFiles()
{
    static QSet<QString> files;
    return files;
}

// Whether every page of the file reads back (a cut-off or bit-flipped file can open).
bool wholeDatabase(Database& db)
{
    Statement check(db, "PRAGMA quick_check(1)");
    return check.step() == Step::Row && check.columnText(0) == QLatin1String("ok");
}

// More rows than this changed at once are read again whole by the screens rather than one by one.
constexpr qsizetype followedUpdates = 256;

// What an update did to the file, as SQLite reports each row just before it changes: only
// LARKWAY rows updated in place can be followed by the screens.
struct UpdatedRows {
    QList<AppendLog::RowChange> rows;
    bool followable = true;

    static void seen(void* self, sqlite3* db, int op, const char* database, const char* table,
                     sqlite3_int64 key, sqlite3_int64 newKey)
    {
        auto& updated = *static_cast<UpdatedRows*>(self);
        if (!updated.followable)
            return;
        if (op != SQLITE_UPDATE || key != newKey || qstrcmp(database, "main") != 0 ||
            qstrcmp(table, "LARKWAY") != 0 || sqlite3_preupdate_depth(db) != 0 ||
            updated.rows.size() == followedUpdates) {
            updated.followable = false;
            return;
        }
        AppendLog::RowChange row{key, {}, {}};
        const int columns = sqlite3_preupdate_count(db);
        for (int column = 0; column < columns; ++column) {
            sqlite3_value* before = nullptr;
            sqlite3_value* after = nullptr;
            if (sqlite3_preupdate_old(db, column, &before) != SQLITE_OK ||
                sqlite3_preupdate_new(db, column, &after) != SQLITE_OK) {
                updated.followable = false;
                return;
            }
            row.before.append(SqlValue::of(before));
            row.after.append(SqlValue::of(after));
        }
        updated.rows.append(std::move(row));
    }

    // Watches `db` while it lives.
    struct Watch {
        Watch(Database& db, UpdatedRows& updated) : db(db)
        {
            sqlite3_preupdate_hook(db.handle(), &UpdatedRows::seen, &updated);
        }
        ~Watch() { sqlite3_preupdate_hook(db.handle(), nullptr, nullptr); }
        Database& db;
    };
};

void logFailure(const Database& db, const char* what)
{
    Console::log(
        QStringLiteral("sh.db: %1 failed: %2").arg(QLatin1String(what), db.errorMessage()));
}

// Whether a write to the file can go through: tried, and undone, so the file stays as it is.
// SQLite opens a file it may not write read-only; a full disk shows only once the journal is
// written. Another program holding the file is no reason to say anything.
bool writable(Database& db)
{
    if (sqlite3_db_readonly(db.handle(), "main") == 1)
        return false;
    Statement version(db, "PRAGMA user_version");
    if (version.step() != Step::Row)
        return true;
    const QByteArray same = "PRAGMA user_version = " + QByteArray::number(version.columnInt64(0));
    sqlite3_busy_timeout(db.handle(), 0); // a lock held elsewhere is not waited for at start
    if (!db.exec("BEGIN IMMEDIATE"))
        return db.errorCode() == SQLITE_BUSY || db.errorCode() == SQLITE_LOCKED;
    const bool written = db.exec(same);
    const int code = db.errorCode();
    if (!written)
        logFailure(db, "write");
    if (db.inTransaction())
        db.exec("ROLLBACK");
    return written || code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

QuestStore::Write updateOn(const QString& path, QByteArrayView sql, const SqlValues& values,
                           UpdatedRows& updated)
{
    Database db(path);
    if (!db.isOpen()) {
        logFailure(db, "open");
        return QuestStore::Write::NotOpened;
    }
    const UpdatedRows::Watch watch(db, updated);
    Statement update(db, sql);
    if (!update.bindAll(values)) {
        if (update.isPrepared())
            Console::log(QStringLiteral("sh.db: %1 values for %2 placeholders, or a bind failed")
                             .arg(values.size())
                             .arg(update.parameterCount()));
        else
            logFailure(db, "prepare");
        return QuestStore::Write::Failed;
    }
    if (update.step() != Step::Done) {
        logFailure(db, "update");
        return QuestStore::Write::Failed;
    }
    return db.changes() > 0 ? QuestStore::Write::Written : QuestStore::Write::NoRow;
}

int updateAllOn(const QString& path, QByteArrayView sql, const QList<SqlValues>& each,
                UpdatedRows& updated)
{
    Database db(path);
    if (!db.isOpen()) {
        logFailure(db, "open");
        return -1;
    }
    const UpdatedRows::Watch watch(db, updated);
    if (!db.exec(beginTransaction)) {
        logFailure(db, "begin");
        return -1;
    }
    Statement update(db, sql);
    int written = 0;
    for (const SqlValues& values : each) {
        if (!update.bindAll(values) || update.step() != Step::Done) {
            logFailure(db, "update");
            db.exec(rollbackTransaction);
            return -1;
        }
        written += db.changes() > 0;
        update.reset();
    }
    if (!db.exec(commitTransaction)) {
        logFailure(db, "commit");
        db.exec(rollbackTransaction);
        return -1;
    }
    return written;
}

} // namespace

// The connection a feed is stored through, with its statements prepared once.
struct QuestStore::FeedConnection {
    explicit FeedConnection(const QString& path) : before(DatabaseStamp::of(path)), db(path) {}

    Statement& statement(const char* sql)
    {
        std::unique_ptr<Statement>& prepared = statements[sql];
        if (!prepared)
            prepared = std::make_unique<Statement>(db, sql);
        return *prepared;
    }

    bool run(const char* sql)
    {
        Statement& statement = this->statement(sql);
        const bool done = statement.step() == Step::Done;
        statement.reset();
        return done;
    }

    // Runs one insert; false when it failed.
    bool insert(const char* sql, const SqlValues& values)
    {
        Statement& insert = statement(sql);
        insert.bindAll(values);
        const bool written = insert.step() == Step::Done;
        if (!written)
            logFailure(db, "insert");
        insert.reset();
        return written;
    }

    enum class Insert { written, failed, ended };

    // One insert inside the open run of rows; a failed one leaves no trace, the rows before it
    // stay.
    bool insertRow(const char* sql, SqlValues values)
    {
        const Insert result = insertInRun(sql, std::move(values));
        if (result == Insert::ended)
            writeAgain();
        return result == Insert::written;
    }

    Insert insertInRun(const char* sql, SqlValues values)
    {
        // A savepoint outside a transaction starts one, committed when released; only when the
        // feed's own could not be begun again.
        if (written.isEmpty() && !open) {
            run(beginRows);
            open = true;
        }
        if (insert(sql, values)) {
            kept.append({sql, values});
            written.append({sql, std::move(values)});
            if (written.size() == rowsPerSavepoint) {
                run(keepRows);
                written.clear();
                open = false;
                if (!db.inTransaction())
                    kept.clear(); // committed: nothing left to write again
            }
            return Insert::written;
        }
        // FAIL keeps what the statement did up to the error: back to the savepoint, and the
        // run's earlier rows written again.
        if (!db.inTransaction())
            return Insert::ended;
        run(undoRows);
        kept.resize(kept.size() - written.size());
        QList<Written> again;
        for (qsizetype i = 0; i < written.size(); ++i) {
            if (insert(written[i].sql, written[i].values)) {
                again.append(written[i]);
            } else if (!db.inTransaction()) {
                kept += again + written.mid(i + 1);
                return Insert::ended;
            }
        }
        kept += again;
        written = std::move(again);
        return Insert::failed;
    }

    // SQLite ended the transaction itself (an I/O error, a full disk, a trigger's ROLLBACK) and
    // took every row of the feed written so far with it: they go in again, in a new one. A row
    // that ends that one as well is left out, and the others go in once more.
    void writeAgain()
    {
        QList<Written> rows = std::move(kept);
        for (;;) {
            kept.clear();
            written.clear();
            open = false;
            if (!run(beginTransaction)) {
                logFailure(db, "begin feed again");
                return;
            }
            qsizetype next = 0;
            while (next < rows.size() &&
                   insertInRun(rows[next].sql, rows[next].values) != Insert::ended)
                ++next;
            if (next == rows.size())
                return;
            rows = kept + rows.mid(next + 1);
        }
    }

    struct Written {
        const char* sql;
        SqlValues values;
    };

    // The file before the feed opened it, for the record of appends.
    std::optional<DatabaseStamp> before;
    Database db;
    // Declared after the connection: finalised before it closes.
    std::map<const char*, std::unique_ptr<Statement>> statements;
    QList<Written> written; // the inserts since the savepoint
    QList<Written> kept;    // the inserts of the open transaction, oldest first
    bool open = false;      // whether the savepoint is open
};

QuestStore::QuestStore(Alerts& alerts, const Documents& documents)
    : alerts(alerts), documents(documents)
{
}

QuestStore::~QuestStore() = default;

QString QuestStore::databasePath() const
{
    return documents.filePath(fileName);
}

void QuestStore::checkDB()
{
    const QString path = databasePath();
    if (!QFileInfo::exists(path)) {
        {
            Database db(path);
            if (!db.isOpen()) {
                logFailure(db, "open");
                alerts.show(translated("QuestStore", cannotOpenOrCreate),
                            translated("QuestStore", reopenApp));
                return;
            }
            if (!db.exec(createQuest)) {
                logFailure(db, "create LARKWAY");
                alerts.show(translated("QuestStore", cannotCreate),
                            translated("QuestStore", reopenApp));
            }
        }
        createAnswerTable();
        return;
    }
    // An existing file gains the tables it lacks (an empty file has none). One SQLite cannot
    // read is said once, here, and kept: only a new hunt replaces it.
    Database db(path);
    if (db.isOpen() && db.exec(createQuest) && db.exec(createAnswer) && wholeDatabase(db)) {
        // Each answer would fail on its own, and be lost: said once, here.
        if (!writable(db))
            alerts.show(translated("Alerts", uhOh), translated("QuestStore", unwritableHunt));
        return;
    }
    logFailure(db, "check");
    if (db.errorCode() == SQLITE_BUSY || db.errorCode() == SQLITE_LOCKED)
        return; // held by another program, not damaged
    unreadableFiles().insert(path);
    alerts.show(translated("Alerts", uhOh), translated("QuestStore", unreadableHunt));
}

bool QuestStore::isUnreadable() const
{
    return unreadableFiles().contains(databasePath());
}

void QuestStore::replaceUnreadable()
{
    const QString path = databasePath();
    if (!unreadableFiles().remove(path))
        return;
    // Its journal goes too, or SQLite would play it into the new file.
    for (const QString& name : {path, path + QStringLiteral("-journal"),
                                path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        const QFileInfo item(name);
        if (item.isDir() && !item.isSymLink())
            QDir(name).removeRecursively();
        else
            QFile::remove(name);
    }
    createQuestTable();
}

bool QuestStore::createTable(const char* sql, const char* what)
{
    Database db(databasePath());
    if (!db.isOpen()) {
        logFailure(db, "open");
        alerts.show(translated("QuestStore", cannotReset), translated("QuestStore", tryAgain));
        return false;
    }
    if (!db.exec(sql)) {
        logFailure(db, what);
        alerts.show(translated("QuestStore", cannotCreate), translated("QuestStore", tryAgain));
        return false;
    }
    return true;
}

bool QuestStore::dropTable(const char* sql, const char* what)
{
    Database db(databasePath());
    if (db.exec(sql))
        return true;
    logFailure(db, what);
    alerts.show(translated("QuestStore", cannotReset), translated("QuestStore", tryAgain));
    return false;
}

void QuestStore::createQuestTable()
{
    if (createTable(createQuest, "create LARKWAY"))
        createAnswerTable();
}

void QuestStore::createAnswerTable()
{
    createTable(createAnswer, "create LWANSWERS");
}

void QuestStore::dropQuestTable()
{
    dropTable(dropQuest, "drop LARKWAY");
}

void QuestStore::dropAnswerTable()
{
    dropTable(dropAnswer, "drop LWANSWERS");
}

void QuestStore::delPictures()
{
    unreadableFiles().remove(databasePath()); // goes with the rest
    const QDir folder(documents.path());
    if (!folder.exists())
        return;
    const QFileInfoList items =
        folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& item : items) {
        // A link goes, never what it points to.
        if (item.isDir() && !item.isSymLink())
            QDir(item.filePath()).removeRecursively();
        else
            QFile::remove(item.filePath());
    }
}

// Inserts one row, the values bound in order. A statement that cannot even be prepared (no such
// table, not a database) or a database that cannot be opened has not written its row either.
template <typename... Values>
bool QuestStore::insertRow(const QString& failure, const char* sql, const Values&... values)
{
    if (feed) {
        if (feed->insertRow(sql, {SqlValue(values)...}))
            return true;
    } else {
        const QString path = databasePath();
        // Taken with no connection of ours open: closing the file they read would release the
        // connection's locks.
        const std::optional<DatabaseStamp> before = DatabaseStamp::of(path);
        bool written = false;
        {
            Database db(path);
            Statement insert(db, sql);
            insert.bindAll({SqlValue(values)...});
            written = insert.step() == Step::Done;
            if (!written)
                logFailure(db, "insert");
        }
        if (written) {
            AppendLog::record(path, before, DatabaseStamp::of(path));
            return true;
        }
    }
    alerts.show(translated("Alerts", uhOh), translated("QuestStore", failure));
    return false;
}

void QuestStore::beginFeed()
{
    if (feed)
        return;
    auto connection = std::make_unique<FeedConnection>(databasePath());
    if (!connection->db.isOpen() || !connection->run(beginTransaction)) {
        logFailure(connection->db, "begin feed");
        return;
    }
    if (!connection->run(indexCodes))
        logFailure(connection->db, "index QRSTRING");
    feed = std::move(connection);
}

bool QuestStore::endFeed()
{
    if (!feed)
        return true;
    std::unique_ptr<FeedConnection> connection = std::move(feed);
    // SQLite ended the transaction itself after an error; what came after it is committed.
    if (!connection->db.inTransaction())
        return true;
    if (connection->run(commitTransaction)) {
        const std::optional<DatabaseStamp> before = connection->before;
        connection.reset();
        AppendLog::record(databasePath(), before, DatabaseStamp::of(databasePath()));
        return true;
    }
    logFailure(connection->db, "commit feed");
    connection->run(rollbackTransaction);
    alerts.show(translated("Alerts", uhOh), translated("QuestStore", unsavedData));
    return false;
}

bool QuestStore::saveChallengeData(const QString& code, const QString& category, qint64 points,
                                   const QString& title, const QString& description, qint64 codeId,
                                   const QString& codeStyle)
{
    return insertRow(unreadableCode, insertChallenge, code, category, points, title, description,
                     codeId, codeStyle);
}

bool QuestStore::savePrizeData(const QString& code, const QString& category, const QString& title,
                               qint64 codeId, const QString& codeStyle)
{
    return insertRow(unreadableCode, insertPrize, code, category, title, codeId, codeStyle);
}

bool QuestStore::savePointsData(const QString& code, const QString& category, qint64 points,
                                qint64 codeId, const QString& codeStyle)
{
    return insertRow(unsavedData, insertPoints, code, category, points, codeId, codeStyle);
}

bool QuestStore::saveAnswerData(qint64 answerId, qint64 codeId, const QString& answer)
{
    return insertRow(unreadableCode, insertAnswer, answerId, codeId, answer);
}

bool QuestStore::checkQrScanned(const QString& code)
{
    if (feed) {
        Statement& find = feed->statement(findCode);
        find.bindText(1, code);
        const bool found = find.step() == Step::Row;
        find.reset();
        return found;
    }
    Database db(databasePath());
    Statement find(db, findCode);
    find.bindAll({code});
    return find.step() == Step::Row;
}

QuestStore::Rows QuestStore::readRows(QByteArrayView sql, const SqlValues& values) const
{
    return readRows(sql, values, RowFilter());
}

QuestStore::Rows QuestStore::readRows(QByteArrayView sql, const SqlValues& values,
                                      const RowFilter& keep) const
{
    Database db(databasePath());
    if (!db.isOpen()) {
        logFailure(db, "open");
        return {};
    }
    return readOn(db, sql, values, keep);
}

QList<QuestStore::Rows> QuestStore::readTogether(const QList<Read>& reads) const
{
    QList<Rows> results;
    results.reserve(reads.size());
    Database db(databasePath());
    if (!db.isOpen()) {
        logFailure(db, "open");
        results.resize(reads.size());
        return results;
    }
    db.exec(beginTransaction);
    for (const Read& read : reads)
        results.append(readOn(db, read.sql, read.values, read.keep));
    if (db.inTransaction())
        db.exec(commitTransaction);
    return results;
}

QuestStore::Rows QuestStore::readOn(Database& db, QByteArrayView sql, const SqlValues& values,
                                    const RowFilter& keep)
{
    Rows result;
    Statement query(db, sql);
    if (!query.isPrepared()) {
        logFailure(db, "prepare");
        result.status = Rows::Status::NotPrepared;
        return result;
    }
    if (!query.bindAll(values)) {
        Console::log(QStringLiteral("sh.db: %1 values for %2 placeholders, or a bind failed")
                         .arg(values.size())
                         .arg(query.parameterCount()));
        result.status = Rows::Status::Failed;
        return result;
    }
    Step step;
    while ((step = query.step()) == Step::Row)
        if (!keep || keep(query))
            result.rows.append(query.row());
    if (step == Step::Error) {
        logFailure(db, "read");
        result.status = Rows::Status::Failed;
        return result;
    }
    result.status = Rows::Status::Read;
    return result;
}

bool QuestStore::isOwnSchema(const Rows& rows)
{
    // As SQLite keeps a definition: without the IF NOT EXISTS it was made with.
    const auto stored = [](const char* sql) {
        return QString::fromLatin1(sql).remove(QStringLiteral("IF NOT EXISTS "));
    };
    if (!rows.ok())
        return false;
    bool table = false;
    for (const SqlRow& row : rows.rows) {
        const QString type = row.value(0).text();
        const QString sql = row.value(2).text();
        if (type == QLatin1String("table") && sql == stored(createQuest))
            table = true;
        else if (!(type == QLatin1String("index") && sql == stored(indexCodes)))
            return false;
    }
    return table;
}

QuestStore::Write QuestStore::updateRows(QByteArrayView sql, const SqlValues& values)
{
    const QString path = databasePath();
    const std::optional<DatabaseStamp> before = DatabaseStamp::of(path);
    UpdatedRows updated;
    const Write result = updateOn(path, sql, values, updated);
    if (result == Write::Written && updated.followable)
        AppendLog::recordUpdates(path, before, DatabaseStamp::of(path), updated.rows);
    return result;
}

int QuestStore::updateAll(QByteArrayView sql, const QList<SqlValues>& each)
{
    if (each.isEmpty())
        return 0;
    const QString path = databasePath();
    const std::optional<DatabaseStamp> before = DatabaseStamp::of(path);
    UpdatedRows updated;
    const int written = updateAllOn(path, sql, each, updated);
    if (written > 0 && updated.followable)
        AppendLog::recordUpdates(path, before, DatabaseStamp::of(path), updated.rows);
    return written;
}
