/*
 * Checks QuestStore on real SQLite files, from a fresh folder to files that are damaged, locked,
 * unwritable or not databases at all. Each test has its own TestDevice and store, so no state
 * passes between tests. They write through the store and mostly read back through separate helpers
 * or a second connection, which shows what is in the file rather than what the store reports.
 * checkDB normally comes first because it creates the two tables. The alert count at the end tells
 * whether a failure was reported to the player once, or rightly not at all.
 */
#include <QtTest>

#include <chrono>
#include <thread>

#include <unistd.h>

#include "common/FileSizeLimit.h"
#include "common/QuestRows.h"
#include "common/TestDevice.h"
#include "store/QuestStore.h"
#include "store/Sqlite.h"

namespace {

// The alert texts are spelled out here, so a change of wording in the store makes the tests fail.
const QString uhOh = QStringLiteral("Uh Oh!");
const QString unreadable = QStringLiteral("Unable to read Hunt Code. Please try again.");
const QString unsaved = QStringLiteral("Unable to save Hunt data. Please try again.");
const QString cannotReset = QStringLiteral("Failed to reset quest data");
const QString cannotCreate = QStringLiteral("Failed to create quest DB");
const QString tryAgain = QStringLiteral("Please try again!");
const QString unreadableHunt = QStringLiteral(
    "The hunt data on this device cannot be read. Scanning a quest or start code starts afresh.");

// Replaces any earlier content, and the file is closed on return, so SQLite sees all of it. A
// failed QVERIFY leaves only this helper: the test is marked as failed but its caller carries on.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

class QuestStoreTest : public QObject {
    Q_OBJECT

private slots:
    // The first checkDB creates the file with both tables; a second call must leave the row saved
    // in between alone.
    void checkDBCreatesBothTablesOnce()
    {
        TestDevice device;
        QuestStore store(device.alerts, device.documents);
        QCOMPARE(store.databasePath(), device.documents.filePath("sh.db"));
        store.checkDB();
        QCOMPARE(tableNames(store.databasePath()), (QStringList{"LARKWAY", "LWANSWERS"}));
        QCOMPARE(device.alerts.count(), 0);

        // A later start finds the file and keeps what it holds.
        QVERIFY(store.saveChallengeData("trivia|x|5|5|T|D|1", "trivia", 5, "T", "D", 1, "Scan"));
        store.checkDB();
        QCOMPARE(questRows(store.databasePath()).size(), 1);
    }

    // An existing file keeps what it holds and gains the tables it lacks; an empty file (SQLite
    // reads it as an empty database) becomes a usable one.
    void checkDBGivesAnExistingFileTheTablesItLacks()
    {
        TestDevice device;
        QuestStore store(device.alerts, device.documents);
        {
            // The inner scope closes this connection before the store opens the same file.
            Database db(store.databasePath());
            QVERIFY(db.exec("CREATE TABLE OTHER (A TEXT)"));
        }
        store.checkDB();
        QCOMPARE(tableNames(store.databasePath()), (QStringList{"LARKWAY", "LWANSWERS", "OTHER"}));

        TestDevice fresh;
        QuestStore empty(fresh.alerts, fresh.documents);
        // Zero bytes, so the file exists but has neither header nor tables.
        writeFile(empty.databasePath(), QByteArray());
        empty.checkDB();
        QVERIFY(empty.saveChallengeData("trivia|x|5|5|T|D|1", "trivia", 5, "T", "D", 1, "Scan"));
        // One sum covers both devices: it is zero only if neither raised an alert.
        QCOMPARE(device.alerts.count() + fresh.alerts.count(), 0);
        QVERIFY(!empty.isUnreadable());
    }

    // A file SQLite cannot read is said once at start and left as it is; a new hunt replaces it.
    void checkDBSaysAnUnreadableFileAndKeepsItForANewHunt_data()
    {
        QTest::addColumn<QString>("damage");
        for (const char* damage : {"garbage", "cut in half", "bits flipped", "a folder"})
            QTest::newRow(damage) << damage;
    }

    void checkDBSaysAnUnreadableFileAndKeepsItForANewHunt()
    {
        QFETCH(QString, damage);
        TestDevice device;
        QuestStore store(device.alerts, device.documents);
        const QString path = store.databasePath();
        store.checkDB();
        store.beginFeed();
        // The descriptions alone come to 60,000 characters, which spreads the table over many
        // pages. Cutting the file or flipping bytes then damages stored rows and not just unused
        // space.
        for (int i = 1; i <= 300; ++i)
            QVERIFY(store.saveChallengeData(QStringLiteral("trivia|x|5|5|T|%1|1").arg(i), "trivia",
                                            5, "T", QString(200, QChar('d')), i, "Scan"));
        QVERIFY(store.endFeed());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Kept in memory because these bytes, once damaged, are also what the file must still
        // contain after checkDB.
        QByteArray bytes = file.readAll();
        file.close();
        if (damage == "garbage") {
            bytes = QByteArray("plain text, nothing SQLite can read ") + QByteArray(4096, 'x');
        } else if (damage == "cut in half") {
            // The header stays whole but describes a database larger than the file that is left.
            bytes.truncate(bytes.size() / 2);
        } else if (damage == "bits flipped") {
            // The first 4096 bytes stay intact, so the file still begins like a database and the
            // damage lies deeper. The exclusive or with a value other than zero changes each byte
            // it touches.
            for (qsizetype at = 4096; at < bytes.size(); at += 509)
                bytes[at] = char(bytes[at] ^ 0x5a);
        }
        // The path has to be free first, since a folder cannot be created where a file stands.
        QVERIFY(QFile::remove(path));
        // The folder is given content, so replacing it later takes more than removing an empty
        // folder.
        if (damage == "a folder")
            QVERIFY(QDir().mkpath(path + "/inside"));
        else
            writeFile(path, bytes);

        // The same store that wrote the file looks at it again, as a later start would, and must
        // now notice the damage.
        store.checkDB();
        QCOMPARE(device.alertTitles(), QStringList{uhOh});
        QCOMPARE(device.alerts.last()->message,
                 QStringLiteral("The hunt data on this device cannot be read. Scanning a quest or "
                                "start code starts afresh."));
        QVERIFY(store.isUnreadable());
        // Reporting the damage must not alter anything: the folder keeps its content and a file
        // keeps every byte.
        if (damage == "a folder") {
            QVERIFY(QFileInfo(path + "/inside").isDir());
        } else {
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), bytes);
            file.close();
        }

        // The only step here that may discard the old data. It clears the unreadable state and
        // leaves both tables, empty and ready for the save below.
        store.replaceUnreadable();
        QVERIFY(!store.isUnreadable());
        QCOMPARE(tableNames(path), (QStringList{"LARKWAY", "LWANSWERS"}));
        QVERIFY(questRows(path).isEmpty());
        QVERIFY(store.saveChallengeData("trivia|x|5|5|T|D|1", "trivia", 5, "T", "D", 1, "Scan"));
        store.replaceUnreadable(); // a readable file stays
        QCOMPARE(questRows(path).size(), 1);
        // Still the one alert from checkDB, so replacing the file is silent.
        QCOMPARE(device.alerts.count(), 1);
    }

    // A file that reads but cannot be written (a read-only file or file system, a full disk) is
    // said once at start, before an answer is lost to it, and left as it is; a writable one,
    // or one another program holds for a moment, says nothing.
    void checkDBSaysAFileThatCannotBeWritten_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("said");
        QTest::newRow("writable") << "writable" << false;
        QTest::newRow("disk full") << "disk full" << true;
        QTest::newRow("read-only file") << "read-only file" << true;
        QTest::newRow("held by another program") << "held" << false;
    }
    void checkDBSaysAFileThatCannotBeWritten()
    {
        QFETCH(QString, how);
        QFETCH(bool, said);
        TestDevice device;
        QuestStore store(device.alerts, device.documents);
        // The file is created and given a row while it can still be written. The obstacle comes
        // afterwards, and the second checkDB is the one under test.
        store.checkDB();
        QVERIFY(store.saveChallengeData("trivia|x|5|5|T|D|1", "trivia", 5, "T", "D", 1, "Scan"));
        const QString path = store.databasePath();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The exact bytes, compared at the end to show that finding out whether the file can be
        // written leaves no trace in it.
        const QByteArray before = file.readAll();
        file.close();

        // Both are optional so that only the chosen row sets up its obstacle, which then lasts
        // until it is reset or the test ends.
        std::optional<FileSizeLimit> full;
        std::optional<Database> other;
        if (how == "disk full") {
            // With a limit of zero bytes no file can take a write, which has the effect of a full
            // disk without filling one.
            full.emplace(0);
        } else if (how == "read-only file") {
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
            // Permission bits do not stop root from writing. The case cannot be set up for such a
            // user, so it is skipped rather than failed.
            if (::access(QFile::encodeName(path).constData(), W_OK) == 0)
                QSKIP("this user writes to read-only files (root)");
        } else if (how == "held") {
            other.emplace(path);
            // Takes SQLite's write lock but still lets others read, so the row count at the end
            // works while this connection holds on.
            QVERIFY(other->exec("BEGIN IMMEDIATE"));
        }
        store.checkDB();
        // Lifted as soon as checkDB has returned, before the results are examined.
        full.reset();
        QCOMPARE(device.alertTitles(), said ? QStringList{uhOh} : QStringList{});
        if (said)
            QCOMPARE(device.alerts.last()->message,
                     QStringLiteral("Hunt data cannot be saved on this device: its storage is "
                                    "full or read-only. Free some space, then reopen the app."));
        // Not writable is different from unreadable: with this flag set, the next hunt would
        // replace a file whose rows are still good.
        QVERIFY(!store.isUnreadable());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        // A journal left behind would mean that a write was begun and never cleaned up.
        QVERIFY(!QFileInfo::exists(path + "-journal"));
        QCOMPARE(questRows(path).size(), 1);
    }

    // Another program holding the write lock for a moment is waited for.
    void aLockHeldForAMomentIsWaitedFor()
    {
        TestDevice device;
        QuestStore store(device.alerts, device.documents);
        store.checkDB();
        Database other(store.databasePath());
        // An exclusive lock keeps out readers as well as writers. It is taken before the thread
        // starts, so the save below is certain to meet it.
        QVERIFY(other.exec("BEGIN EXCLUSIVE"));
        // Only the thread uses the second connection until the join. The store has to keep trying
        // for about half a second instead of giving up at the first refusal.
        std::thread holder([&other] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            other.exec("COMMIT");
        });
        const bool written =
            store.saveChallengeData("trivia|x|5|5|T|D|1", "trivia", 5, "T", "D", 1, "Scan");
        // Must come before the checks. A failed QVERIFY returns from the test, and destroying a
        // thread that was not joined ends the whole program.
        holder.join();
        QVERIFY(written);
        QCOMPARE(device.alerts.count(), 0);
        QCOMPARE(questRows(store.databasePath()).size(), 1);
    }

    void checkDBReportsAFileItCannotCreate()
    {
        TestDevice device;
        writeFile(device.root.filePath("blocked"), "a file, not a folder");
        // The path leads through a plain file, so neither the folder nor the database can be
        // created, whatever rights the user has.
        const Documents documents(device.root.filePath("blocked/Documents"));
        QuestStore store(device.alerts, documents);
        store.checkDB();
        QCOMPARE(device.alerts.count(), 1);
        QCOMPARE(device.alerts.last()->title, QStringLiteral("Failed to open or create quest DB"));
        QCOMPARE(device.alerts.last()->message,
                 QStringLiteral("Please close / reopen the app to try again!"));
        QCOMPARE(device.alerts.last()->buttons, QStringList{"Okay"});
    }

    void rowsStartWithTheirInitialValues_data()
    {
        QTest::addColumn<QString>("operation");
        // The row as questRows returns it: code text, category, points, title, description,
        // answer, accepted, one more state column, code id and origin. The row's own ID is not
        // part of it.
        QTest::addColumn<QStringList>("row");
        const QString quoted = QStringLiteral("Rock 'n' Roll");
        // Holds quotes, a semicolon and a comment mark, any of which would break or change a
        // statement put together from text. With bound values they come back unchanged.
        const QString doubleQuoted = QStringLiteral("Say \"cheese\"; 100% done');--");
        QTest::newRow("challenge")
            << "challenge"
            << QStringList{"trivia|x|5|5|" + quoted + "|" + doubleQuoted + "|12",
                           "trivia",
                           "5",
                           quoted,
                           doubleQuoted,
                           "null",
                           "No",
                           "No",
                           "12",
                           "Scan"};
        QTest::newRow("instruction") << "instruction"
                                     << QStringList{"inst|Find the red door",
                                                    "inst",
                                                    "0",
                                                    "null",
                                                    "Find the red door",
                                                    "null",
                                                    "No",
                                                    "No",
                                                    "77",
                                                    "Download"};
        // savePrizeData takes neither points nor a description; the row shows what the store fills
        // in for them, 0 and "null".
        QTest::newRow("prize") << "prize" << QStringList{"prize|x|" + quoted + "|9",
                                                         "prize",
                                                         "0",
                                                         quoted,
                                                         "null",
                                                         "null",
                                                         "null",
                                                         "null",
                                                         "9",
                                                         "Scan"};
        // Points rows start as accepted, unlike challenges, which start with "No". A negative
        // amount keeps its sign.
        QTest::newRow("points") << "points" << QStringList{"points|a|-3|-3|7",
                                                           "points",
                                                           "-3",
                                                           "null",
                                                           "null",
                                                           "null",
                                                           "Yes",
                                                           "null",
                                                           "7",
                                                           "Scan"};
    }
    void rowsStartWithTheirInitialValues()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, row);
        TestDevice device;
        QuestStore store(device.alerts, device.documents);
        store.checkDB();
        // The expected row also supplies the arguments: column 2 holds the points and column 8 the
        // code's id. Columns 5 to 7 are never passed in, so they show the store's own initial
        // values.
        const qint64 points = row[2].toLongLong();
        const qint64 codeId = row[8].toLongLong();
        bool saved = false;
        if (operation == "challenge" || operation == "instruction")
            saved = store.saveChallengeData(row[0], row[1], points, row[3], row[4], codeId, row[9]);
        else if (operation == "prize")
            saved = store.savePrizeData(row[0], row[1], row[3], codeId, row[9]);
        else
            saved = store.savePointsData(row[0], row[1], points, codeId, row[9]);
        QVERIFY(saved);
        QCOMPARE(questRows(store.databasePath()), QList<QStringList>{row});
        QCOMPARE(device.alerts.count(), 0);

        // The numbers are stored as integers, not as text.
        Database db(store.databasePath());
        // typeof gives the storage class of the value itself, which the text returned by questRows
        // cannot show.
        Statement types(db, "SELECT typeof(POINTS), typeof(CODEID) FROM LARKWAY");
        QCOMPARE(types.step(), Step::Row);
        QCOMPARE(types.columnText(0), QStringLiteral("integer"));
        QCOMPARE(types.columnText(1), QStringLiteral("integer"));
    }

    void answerChoicesAreStored()
    {
        TestDevice device;
        QuestStore store(device.alerts, device.documents);
        store.checkDB();
        QVERIFY(store.saveAnswerData(3, 12, "It's \"blue\""));
        // A null string still makes a row, and its text reads back as empty.
        QVERIFY(store.saveAnswerData(4, 12, QString()));
        // These rows list the code's id before the answer's id, the reverse of the arguments to
        // saveAnswerData.
        QCOMPARE(answerRows(store.databasePath()),
                 (QList<QStringList>{{"12", "3", "It's \"blue\""}, {"12", "4", ""}}));
    }

    void duplicateTestMatchesTheExactText()
    {
        TestDevice device;
        QuestStore store(device.alerts, device.documents);
        store.checkDB();
        const QString code = QStringLiteral("trivia|x|5|5|Rock 'n' Roll|D|12");
        // Asked before the save as well, so the later match can only come from the stored row.
        QVERIFY(!store.checkQrScanned(code));
        QVERIFY(store.saveChallengeData(code, "trivia", 5, "Rock 'n' Roll", "D", 12, "Scan"));
        QVERIFY(store.checkQrScanned(code));
        // The comparison is exact: a change of case or one blank at the end makes it a different
        // code.
        QVERIFY(!store.checkQrScanned(code.toUpper()));
        QVERIFY(!store.checkQrScanned(code + " "));
        // Compared as plain text. Pasted into the statement, this input would turn the condition
        // into one that matches every row.
        QVERIFY(!store.checkQrScanned("' OR '1'='1"));
        QVERIFY(!store.checkQrScanned(QString()));
    }

    // Every failure is told to the player once, with the alert of the operation that failed, and
    // no insert claims a row it did not write.
    void unusableDatabase_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");

        // A folder where the file belongs: the database cannot even be opened.
        // A file that is not a database: it opens, but no statement runs.
        // A database without tables (what a reset leaves between its steps).
        for (const char* fixture : {"folder", "not a database", "no tables"}) {
            const bool noTables = QLatin1String(fixture) == QLatin1String("no tables");
            // Adds one row named after both parts, such as "folder, savePrizeData", so a failure
            // names the combination.
            auto row = [&](const char* operation, const QString& title, const QString& message) {
                QTest::addRow("%s, %s", fixture, operation)
                    << fixture << operation << title << message;
            };
            row("saveChallengeData", uhOh, unreadable);
            row("savePrizeData", uhOh, unreadable);
            row("savePointsData", uhOh, unsaved);
            row("saveAnswerData", uhOh, unreadable);
            // The empty title stands for silence: a code that cannot be looked up counts as not
            // scanned, and no alert is raised.
            row("checkQrScanned", QString(), QString());
            // The operations below are expected to fail only on the other two fixtures. An empty
            // database can be given its tables, so creating them is no failure there.
            if (noTables)
                continue;
            // The title depends on how far the operation got: a database that cannot be opened
            // gives the reset text, a statement that fails gives the create text.
            const QString createTitle =
                QLatin1String(fixture) == QLatin1String("folder") ? cannotReset : cannotCreate;
            row("createQuestTable", createTitle, tryAgain);
            row("createAnswerTable", createTitle, tryAgain);
            row("dropQuestTable", cannotReset, tryAgain);
            row("dropAnswerTable", cannotReset, tryAgain);
            row("checkDB", uhOh, unreadableHunt);
        }
    }
    void unusableDatabase()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, operation);
        QFETCH(QString, title);
        QFETCH(QString, message);
        TestDevice device;
        QuestStore store(device.alerts, device.documents);
        // The fixture is set up without calling checkDB first, because that would create the
        // tables or raise an alert of its own.
        if (fixture == "folder")
            QVERIFY(QDir().mkpath(store.databasePath()));
        else if (fixture == "not a database")
            writeFile(store.databasePath(),
                      QByteArray("plain text, nothing SQLite can read ") + QByteArray(512, 'x'));
        else
            QVERIFY(Database(store.databasePath()).isOpen());

        // Starts as true, so the check on the save operations passes only if the store itself
        // answered false.
        bool written = true;
        if (operation == "saveChallengeData")
            written =
                store.saveChallengeData("trivia|x|1|1|T|D|1", "trivia", 1, "T", "D", 1, "Scan");
        else if (operation == "savePrizeData")
            written = store.savePrizeData("prize|x|Mug|1", "prize", "Mug", 1, "Scan");
        else if (operation == "savePointsData")
            written = store.savePointsData("points|a|1|1|1", "points", 1, 1, "Scan");
        else if (operation == "saveAnswerData")
            written = store.saveAnswerData(1, 1, "A");
        else if (operation == "checkQrScanned")
            QVERIFY(!store.checkQrScanned("trivia|x|1|1|T|D|1"));
        else if (operation == "createQuestTable")
            store.createQuestTable(); // stops at the first failure: one alert, not two
        else if (operation == "createAnswerTable")
            store.createAnswerTable();
        else if (operation == "dropQuestTable")
            store.dropQuestTable();
        else if (operation == "dropAnswerTable")
            store.dropAnswerTable();
        else
            store.checkDB();

        // Only the save operations return a result to check; the others are judged by their
        // alerts.
        if (operation.startsWith("save"))
            QVERIFY(!written);
        if (title.isEmpty()) {
            QCOMPARE(device.alerts.count(), 0);
            return;
        }
        // Exactly one, so an operation made of several steps must stop or stay quiet after its
        // first failure.
        QCOMPARE(device.alerts.count(), 1);
        QCOMPARE(device.alerts.last()->title, title);
        QCOMPARE(device.alerts.last()->message, message);
        QCOMPARE(device.alerts.last()->buttons, QStringList{"Okay"});
    }

    // The screens' generic read and update: bound values, the rows in order, and each way of
    // failing told apart, with no alert of their own.
    void readAndUpdateHelpers()
    {
        TestDevice device;
        QuestStore store(device.alerts, device.documents);
        store.checkDB();
        // The first save gets ID 1 and the next ID 2; the updates below rely on this.
        QVERIFY(store.saveChallengeData("multi|x|5|5|T|D|7", "multi", 5, "T", "D", 7, "Scan"));
        QVERIFY(store.savePointsData("points|a|1|1|1", "points", 40, 1, "Scan"));
        QVERIFY(store.saveAnswerData(2, 7, "Second"));
        QVERIFY(store.saveAnswerData(1, 7, "First's"));
        QVERIFY(store.saveAnswerData(1, 8, "Other"));

        const auto answers =
            store.readRows("SELECT ANSWER FROM LWANSWERS WHERE CODEID = ? ORDER BY ID", {"7"});
        QVERIFY(answers.ok());
        // Ordered by the row's ID, that is in the order saved, so answer 2 comes before answer 1.
        // The choice belonging to code 8 is left out.
        QCOMPARE(answers.rows, (QList<SqlRow>{{"Second"}, {"First's"}}));

        const auto totals = store.readRows(
            "SELECT SUM(POINTS), SUM(CASE WHEN ACCEPTED = 'Yes' THEN POINTS ELSE 0 END) FROM "
            "LARKWAY");
        // The challenge's 5 points are not accepted yet and the points row's 40 are, which gives
        // 45 in all and 40 accepted.
        QCOMPARE(totals.rows, (QList<SqlRow>{{45, 40}}));
        // A sum over no rows is still one row in SQL, holding NULL. The read therefore succeeds,
        // the value says it is null, and as a number it reads as 0.
        const auto none = store.readRows("SELECT SUM(POINTS) FROM LARKWAY WHERE ID = ?", {99});
        QVERIFY(none.ok());
        QCOMPARE(none.rows.size(), 1);
        QVERIFY(none.rows[0][0].isNull());
        QCOMPARE(none.rows[0][0].integer(), 0);

        const QString answer = QStringLiteral("O'Brien \"quoted\"");
        // The ID is bound as text here and as a number in the next update; both forms are
        // accepted.
        QCOMPARE(store.updateRows("UPDATE LARKWAY SET ANSWER = ? WHERE ID = ?", {answer, "1"}),
                 QuestStore::Write::Written);
        // A statement that runs without matching a row is reported apart from one that fails, so a
        // caller can tell a missing row from a broken database.
        QCOMPARE(store.updateRows("UPDATE LARKWAY SET ANSWER = ? WHERE ID = ?", {answer, 99}),
                 QuestStore::Write::NoRow);
        QCOMPARE(questRows(store.databasePath())[0][5], answer);

        // Too few or too many values: nothing runs, nothing is written.
        QCOMPARE(store.updateRows("UPDATE LARKWAY SET ACCEPTED = ? WHERE ID = ?", {"Yes"}),
                 QuestStore::Write::Failed);
        // The statement has no place for the value. Run anyway, it would mark every row as
        // accepted, which the check on the first row would reveal.
        QCOMPARE(store.updateRows("UPDATE LARKWAY SET ACCEPTED = 'Yes'", {1}),
                 QuestStore::Write::Failed);
        QCOMPARE(questRows(store.databasePath())[0][6], "No");
        QCOMPARE(store.readRows("SELECT ID FROM LARKWAY WHERE ID = ?").status,
                 QuestStore::Rows::Status::Failed);
        QCOMPARE(device.alerts.count(), 0);
    }

    // The hunt's own statements in typed rows: each field from its column, rows in the
    // statement's order, and the answer and approval writes told apart from a missing row.
    void typedReadsAndWrites()
    {
        TestDevice device;
        QuestStore store(device.alerts, device.documents);
        store.checkDB();
        // With no instruction stored there are no rules, which is an empty optional and not an
        // empty text.
        QVERIFY(!store.questRules());
        // IDs follow the order of the saves, and the checks below use them: 1 trivia, 2 action, 3
        // points, 4 multi, 5 instruction.
        QVERIFY(
            store.saveChallengeData("trivia|x|5|5|Q|Ask|3", "trivia", 5, "Q", "Ask", 3, "Scan"));
        QVERIFY(store.saveChallengeData("action|x|0|0|A|Do|4", "action", 0, "A", "Do", 4, "Scan"));
        QVERIFY(store.savePointsData("points|a|1|1|1", "points", 40, 1, "Scan"));
        QVERIFY(
            store.saveChallengeData("multi|x|5|5|M|Pick|7", "multi", 8, "M", "Pick", 7, "Scan"));
        QVERIFY(store.saveChallengeData("inst|1", "inst", 0, "Rules", "Be kind", 9, "1"));
        QVERIFY(store.saveAnswerData(2, 7, "Second"));
        QVERIFY(store.saveAnswerData(1, 7, "First"));
        QVERIFY(store.saveAnswerData(1, 8, "Other"));

        // Newest first; the action worth nothing and the points row have nothing to approve.
        const auto approvals = store.approvalRows();
        QVERIFY(approvals.ok());
        // Five rows are stored, but only IDs 4 and 1 are worth points and still wait for approval.
        QCOMPARE(approvals.rows.size(), 2);
        const QuestStore::ApprovalRow& multi = approvals.rows[0];
        QCOMPARE(QStringList({multi.title, multi.description, multi.answer, multi.category,
                              multi.accepted}),
                 QStringList({"M", "Pick", "null", "multi", "No"}));
        // The points are the 8 passed to the save and not the 5 inside the code's text, so they
        // are read from their own column.
        QCOMPARE(QList<qint64>({multi.id, multi.points, multi.codeId}), QList<qint64>({4, 8, 7}));
        QCOMPARE(approvals.rows[1].id, 1);

        const auto choices = store.choices(7);
        QVERIFY(choices.ok());
        QCOMPARE(choices.rows.size(), 2);
        QCOMPARE(choices.rows[0].answer, "Second");
        QCOMPARE(choices.rows[1].answer, "First");
        // A code without choices is a successful read with no rows, not a failure.
        QVERIFY(store.choices(99).ok() && store.choices(99).rows.isEmpty());
        QCOMPARE(store.questRules(), std::optional<QString>("Be kind"));

        // An unanswered challenge holds the word "null" as its answer, so the optional is filled.
        // It is empty only when the row does not exist, as for ID 99 below.
        QCOMPARE(store.answer(1), std::optional<QString>("null"));
        QCOMPARE(store.saveAnswer(1, "O'Brien"), QuestStore::Write::Written);
        QCOMPARE(store.answer(1), std::optional<QString>("O'Brien"));
        QCOMPARE(store.saveAnswer(99, "x"), QuestStore::Write::NoRow);
        QVERIFY(!store.answer(99));

        QCOMPARE(store.setAccepted(1, "Yes"), QuestStore::Write::Written);
        QCOMPARE(store.setAccepted(99, "Yes"), QuestStore::Write::NoRow);
        QCOMPARE(questRows(store.databasePath())[0][6], "Yes");
        // Returns the number of rows matched. Row 4 already said "No" and still counts, while 99
        // matches nothing and does not spoil the rest, so the result is 2.
        QCOMPARE(store.setAcceptedAll({1, 4, 99}, "No"), 2);
        // An empty list is no failure and changes no row.
        QCOMPARE(store.setAcceptedAll({}, "No"), 0);
        QCOMPARE(questRows(store.databasePath())[0][6], "No");
        QCOMPARE(questRows(store.databasePath())[3][6], "No");

        QCOMPARE(store.saveCheckIn(2, "Yes", "Yes"), QuestStore::Write::Written);
        // Columns 5 and 6, the answer and the accepted state, are written by one call.
        QCOMPARE(questRows(store.databasePath())[1].mid(5, 2), QStringList({"Yes", "Yes"}));
        QCOMPARE(device.alerts.count(), 0);

        // Sets the description of every row to NULL through a second connection, which closes at
        // the end of the statement. Rules without text then count as no rules.
        QVERIFY(Database(store.databasePath()).exec("UPDATE LARKWAY SET DESCRIPTION = NULL"));
        QVERIFY(!store.questRules());
    }

    void helpersOnAnUnusableDatabase_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QuestStore::Rows::Status>("read");
        QTest::addColumn<QuestStore::Write>("write");
        // A read tells a database that did not open from a statement that could not be prepared. A
        // write has a value of its own only for the first and calls the second Failed.
        QTest::newRow("folder") << "folder" << QuestStore::Rows::Status::NotOpened
                                << QuestStore::Write::NotOpened;
        QTest::newRow("not a database") << "not a database" << QuestStore::Rows::Status::NotPrepared
                                        << QuestStore::Write::Failed;
        QTest::newRow("no tables")
            << "no tables" << QuestStore::Rows::Status::NotPrepared << QuestStore::Write::Failed;
    }
    void helpersOnAnUnusableDatabase()
    {
        QFETCH(QString, fixture);
        QFETCH(QuestStore::Rows::Status, read);
        QFETCH(QuestStore::Write, write);
        TestDevice device;
        QuestStore store(device.alerts, device.documents);
        if (fixture == "folder")
            QVERIFY(QDir().mkpath(store.databasePath()));
        else if (fixture == "not a database")
            writeFile(store.databasePath(),
                      QByteArray("plain text, nothing SQLite can read ") + QByteArray(512, 'x'));
        else
            QVERIFY(Database(store.databasePath()).isOpen());
        const auto rows = store.readRows("SELECT ANSWER FROM LARKWAY WHERE ID = ?", {1});
        QCOMPARE(rows.status, read);
        // A failed read must hand back no rows, so a caller that forgets the status shows nothing
        // rather than remains.
        QVERIFY(rows.rows.isEmpty());
        QCOMPARE(store.updateRows("UPDATE LARKWAY SET ANSWER = ? WHERE ID = ?", {"x", 1}), write);
        QCOMPARE(device.alerts.count(), 0);

        // Of the hunt's own writes only an answer speaks up when it was not saved.
        QCOMPARE(store.setAccepted(1, "Yes"), write);
        // Failure is -1 here, because 0 already means that no row matched. Unlike the single
        // write, the number does not say whether the database opened.
        QCOMPARE(store.setAcceptedAll({1}, "Yes"), -1);
        QCOMPARE(store.saveCheckIn(1, "Yes", "Yes"), write);
        QCOMPARE(store.approvalRows().status, read);
        QCOMPARE(store.choices(1).status, read);
        QVERIFY(!store.answer(1) && !store.questRules());
        // The count is checked before and after saveAnswer, which ties the single alert to that
        // call.
        QCOMPARE(device.alerts.count(), 0);
        QCOMPARE(store.saveAnswer(1, "x"), write);
        QCOMPARE(device.alerts.count(), 1);
        QCOMPARE(device.alerts.last()->title, uhOh);
        QCOMPARE(device.alerts.last()->message, "Unable to save answer. Please try again.");
        QCOMPARE(device.alerts.last()->buttons, QStringList{"Okay"});
    }

    void resetLeavesEmptyTablesAndNoFiles()
    {
        TestDevice device;
        QuestStore store(device.alerts, device.documents);
        store.checkDB();
        QVERIFY(store.saveChallengeData("photo|x|5|5|T|D|1", "photo", 5, "T", "D", 1, "Scan"));
        QVERIFY(store.saveAnswerData(1, 4, "Red"));
        // A mix of pictures, the log and a hidden file, since a reset clears the folder whatever
        // the kind of file.
        for (const char* name : {"1.png", "logo.png", "brindlewick.log", ".hidden"})
            writeFile(device.documents.filePath(name), "data");
        QVERIFY(QDir().mkpath(device.documents.filePath("folder/inner")));
        writeFile(device.documents.filePath("folder/inner/file"), "data");
        // A link in the folder goes; what it points to stays.
        QVERIFY(QDir().mkpath(device.root.filePath("outside")));
        writeFile(device.root.filePath("outside/keep.txt"), "keep");
        QVERIFY(QFile::link(device.root.filePath("outside"), device.documents.filePath("link")));

        store.delPictures();
        // Hidden and system entries are listed too, so a leftover dot file or dangling link would
        // be noticed. The database file itself is gone at this point as well.
        QCOMPARE(
            QDir(device.documentsPath())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList());
        QVERIFY(QFile::exists(device.root.filePath("outside/keep.txt")));

        // The drops run after the folder was emptied, so there are no tables left to drop. That
        // must not raise an alert.
        store.dropQuestTable();
        store.dropAnswerTable();
        // This one call brings back both tables; createAnswerTable is not called separately.
        store.createQuestTable();
        QCOMPARE(device.alerts.count(), 0);
        QCOMPARE(tableNames(store.databasePath()), (QStringList{"LARKWAY", "LWANSWERS"}));
        QVERIFY(questRows(store.databasePath()).isEmpty());
        QVERIFY(answerRows(store.databasePath()).isEmpty());
        // Only the database remains, with no journal beside it from the drops and creates.
        QCOMPARE(QDir(device.documentsPath()).entryList(QDir::Files), QStringList{"sh.db"});
    }

    // Unlike the reset above, the folder is not emptied first, so the drops themselves have to
    // remove the rows.
    void resetDropsTablesThatHoldRows()
    {
        TestDevice device;
        QuestStore store(device.alerts, device.documents);
        store.checkDB();
        QVERIFY(store.savePointsData("points|a|5|5|1", "points", 5, 1, "Scan"));
        QVERIFY(store.saveAnswerData(1, 4, "Red"));
        store.dropQuestTable();
        store.dropAnswerTable();
        // Both tables must be gone before they are created again, otherwise the empty tables below
        // could not be credited to the drops.
        QCOMPARE(tableNames(store.databasePath()), QStringList());
        store.createQuestTable();
        QVERIFY(questRows(store.databasePath()).isEmpty());
        QVERIFY(answerRows(store.databasePath()).isEmpty());
        QCOMPARE(device.alerts.count(), 0);
    }

    void missingFolderIsNotAnError()
    {
        TestDevice device;
        QuestStore store(device.alerts, device.documents);
        // Removes the documents folder itself, so delPictures finds nothing to list and must treat
        // that as already done.
        QVERIFY(QDir(device.documentsPath()).removeRecursively());
        store.delPictures();
        QCOMPARE(device.alerts.count(), 0);
    }
};

QTEST_GUILESS_MAIN(QuestStoreTest)
#include "tst_queststore.moc"
