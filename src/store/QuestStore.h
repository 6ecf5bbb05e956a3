#pragma once

#include <functional>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include "store/Sqlite.h"

class Alerts;
class Documents;

// The quest database "sh.db" in the documents folder: the LARKWAY rows (one per unlocked code)
// and the LWANSWERS multiple-choice choices. The hunt owns the one the app uses. Every SQL text
// of the app is here or beside it in src/store/, and rows leave as typed structs. Every operation
// opens the file, runs one statement and closes it again; no connection is kept between
// operations, except while a feed is stored.
class QuestStore {
public:
    // The quest database's file in the documents folder.
    static inline const QString fileName = QStringLiteral("sh.db");

    QuestStore(Alerts& alerts, const Documents& documents);
    ~QuestStore();
    QuestStore(const QuestStore&) = delete;
    QuestStore& operator=(const QuestStore&) = delete;

    // At start: creates the file with both tables; an existing file gains the ones it lacks. A
    // file SQLite cannot read is said ("Uh Oh!") and kept until replaceUnreadable().
    void checkDB();
    // Whether checkDB found the file unreadable in this run.
    bool isUnreadable() const;
    // A new hunt starting: the file checkDB found unreadable (with its journal) gives way to a
    // new one with both tables. Nothing happens to a readable file.
    void replaceUnreadable();
    // Creates LARKWAY, then LWANSWERS.
    void createQuestTable();
    void createAnswerTable();
    void dropQuestTable();
    void dropAnswerTable();
    // Removes everything in the documents folder, the database itself included.
    void delPictures();

    // Each insert returns whether its row was written; when not, the player has already been
    // shown the "Uh Oh!" alert, also when the database could not be opened at all.
    bool saveChallengeData(const QString& code, const QString& category, qint64 points,
                           const QString& title, const QString& description, qint64 codeId,
                           const QString& codeStyle);
    bool savePrizeData(const QString& code, const QString& category, const QString& title,
                       qint64 codeId, const QString& codeStyle);
    bool savePointsData(const QString& code, const QString& category, qint64 points, qint64 codeId,
                        const QString& codeStyle);
    bool saveAnswerData(qint64 answerId, qint64 codeId, const QString& answer);

    // The duplicate test: whether a row holds exactly this code text. No when the database
    // cannot be read.
    bool checkQrScanned(const QString& code);

    // A feed's inserts and duplicate tests, between these two calls, share one connection and
    // one transaction, each insert in its own savepoint so that a failed one undoes only itself.
    // A feed cut short before endFeed leaves the file as it was. The first feed of a file also
    // indexes QRSTRING for the duplicate test. When the file cannot be opened, every operation
    // goes on on its own as usual.
    void beginFeed();
    // Commits the feed. When that fails, nothing of the feed stays and the player is told.
    bool endFeed();
    bool inFeed() const { return feed != nullptr; }

    QString databasePath() const;

    // Generic helpers for the store's own fixed statements (and for tests). Each opens the file,
    // runs the one statement with `values` bound to its placeholders in order, and closes the
    // file again. They show no alert (each caller has its own words for a failure); what failed
    // goes to the console. A placeholder count that differs from the values given is a failure.

    // How a read went. NotOpened: no file could be opened. NotPrepared: the statement does not
    // fit the file (no such table yet, not a database). Failed: the values did not bind, or a
    // step failed part-way; `rows` holds what came before.
    struct Rows {
        enum class Status { Read, NotOpened, NotPrepared, Failed };
        Status status = Status::NotOpened;
        QList<SqlRow> rows;
        bool ok() const { return status == Status::Read; }
    };
    // A read's rows as the typed rows of their kind.
    template <typename Row> struct RowsOf {
        Rows::Status status = Rows::Status::NotOpened;
        QList<Row> rows;
        bool ok() const { return status == Rows::Status::Read; }
        bool operator==(const RowsOf&) const = default;
    };
    // Each row of `read` made into a typed row by `make`.
    template <typename Row, typename Make> static RowsOf<Row> typed(const Rows& read, Make make)
    {
        RowsOf<Row> typedRows;
        typedRows.status = read.status;
        typedRows.rows.reserve(read.rows.size());
        for (const SqlRow& row : read.rows)
            typedRows.rows.append(make(row));
        return typedRows;
    }
    // Every row of one SELECT, in the order SQLite returns them:
    //   const auto answers = store.readRows(
    //       "SELECT ANSWER FROM LWANSWERS WHERE CODEID = ? ORDER BY ID", {codeId});
    //   for (const SqlRow& row : answers.rows) list << row[0].text();
    // A NULL column reads as 0 and a null QString (SUM over no rows, say).
    Rows readRows(QByteArrayView sql, const SqlValues& values = {}) const;
    // The same, keeping only the rows `keep` accepts: it sees each row's statement before any
    // column is copied, so the rows a screen leaves out cost next to nothing.
    using RowFilter = std::function<bool(const Statement& row)>;
    Rows readRows(QByteArrayView sql, const SqlValues& values, const RowFilter& keep) const;
    // Several SELECTs through one connection in one read transaction, so that all of them see
    // the same state of the file; one Rows for each, in order.
    struct Read {
        QByteArray sql;
        SqlValues values;
        RowFilter keep;
    };
    QList<Rows> readTogether(const QList<Read>& reads) const;

    // The schema rows isOwnSchema() looks at.
    static constexpr const char* selectSchema =
        "SELECT type, name, sql FROM sqlite_master WHERE tbl_name = 'LARKWAY' OR type = 'trigger'";
    // Whether LARKWAY is exactly as this app makes it (its ID the row's key, given out in rising
    // order), indexed by nothing but the duplicate test's index, and the file has no trigger.
    // Only then does an insert add one row after all others and change nothing else.
    static bool isOwnSchema(const Rows& schema);

    // How a write went. Written: it ran and changed at least one row. NoRow: it ran and matched
    // nothing. NotOpened, Failed: nothing was written (no file; no table, a bind or the step
    // failed).
    enum class Write { Written, NoRow, NotOpened, Failed };
    // Runs one UPDATE (or other statement that returns no rows):
    //   if (store.updateRows("UPDATE LARKWAY SET ACCEPTED = ? WHERE ID = ?", {value, id}) ==
    //       QuestStore::Write::Failed) ...
    // Only Written and NoRow mean the statement ran.
    Write updateRows(QByteArrayView sql, const SqlValues& values);
    // Runs one UPDATE once for each set of values, all in one transaction: every one or none.
    // The number of runs that changed a row, or -1 when nothing was written.
    int updateAll(QByteArrayView sql, const QList<SqlValues>& each);

    // The hunt's own statements, each in typed rows.

    // One row of the approval screen's list.
    struct ApprovalRow {
        QString title;
        QString description;
        qint64 id = 0;
        qint64 points = 0;
        QString answer;
        QString category;
        qint64 codeId = 0;
        QString accepted;
    };
    // One choice of a multiple choice challenge.
    struct ChoiceRow {
        QString answer;
    };

    // The answer of the row with this ID; nothing when the file or the row is missing.
    std::optional<QString> answer(qint64 id) const;
    // Sets the row's answer. When it did not reach the file (it would not open, or the statement
    // failed) the player is told so (answerNotSaved); no row with this ID changes nothing and
    // says nothing.
    Write saveAnswer(qint64 id, const QString& answer);
    // A check-in's answer and ACCEPTED together. Says nothing: the check-in has its own rule.
    Write saveCheckIn(qint64 id, const QString& answer, const QString& accepted);
    // The "Uh Oh!" alert of an answer that was not saved.
    void answerNotSaved();
    // Sets the row's ACCEPTED ("Yes" or "No"). Says nothing: each caller has its own words.
    Write setAccepted(qint64 id, const QString& accepted);
    // The same for every row in `ids`, in one transaction: every one or none. The number of rows
    // changed, or -1 when nothing was written.
    int setAcceptedAll(const QList<qint64>& ids, const QString& accepted);
    // The choices of the multiple choice challenge of this code, in their order.
    RowsOf<ChoiceRow> choices(qint64 codeId) const;
    // The team's answers the host may approve, newest first.
    RowsOf<ApprovalRow> approvalRows() const;
    // The description of the first instructions row SQLite gives; nothing when there is none or
    // it is NULL.
    std::optional<QString> questRules() const;
    // Of the rows the approval screen lists, those of the code `codeId`, oldest first.
    struct DecisionRow {
        qint64 id = 0;
        QString accepted;
    };
    RowsOf<DecisionRow> decisionRows(qint64 codeId) const;

private:
    struct FeedConnection;

    static Rows readOn(Database& db, QByteArrayView sql, const SqlValues& values,
                       const RowFilter& keep);
    bool createTable(const char* sql, const char* what);
    bool dropTable(const char* sql, const char* what);
    template <typename... Values>
    bool insertRow(const QString& failure, const char* sql, const Values&... values);

    Alerts& alerts;
    const Documents& documents;
    std::unique_ptr<FeedConnection> feed;
};
