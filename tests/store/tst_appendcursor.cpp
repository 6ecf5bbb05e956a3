/*
 * Checks that an AppendCursor lets a screen read just the new rows after the app's own inserts,
 * and makes it read everything after any other change to the quest table. Each data row names one
 * kind of write. The test fills a database, lets a Screen read it until nothing is new, makes that
 * write and reads again. It compares both the kind of change reported and the rows then held with
 * a fresh full read, since a cursor that reports the expected change could still leave stale rows.
 */
#include <QFile>
#include <QtTest>

#include "common/TestDevice.h"
#include "store/AppendCursor.h"
#include "store/QuestStore.h"
#include "store/Sqlite.h"

namespace {

// Ordering by ID puts new rows last, so adding the result of selectAfter to the rows held gives
// the same list as reading everything. With IDs 1 and 2 held, a scan stored as 3 is read with ID >
// 2.
constexpr const char* selectAll = "SELECT ID, POINTS FROM LARKWAY ORDER BY ID";
constexpr const char* selectAfter = "SELECT ID, POINTS FROM LARKWAY WHERE ID > ? ORDER BY ID";

using Change = AppendCursor::Change;

// What a screen over selectAll holds: everything read, or what it held and the rows appended.
struct Screen {
    Change read(const QuestStore& store)
    {
        // The cursor gets both ways of reading and chooses one itself. The function is there
        // because the ID to read after is known only to the cursor.
        AppendCursor::Result result = cursor.read(store, {{selectAll, {}, {}}}, [](qint64 afterId) {
            return QList<QuestStore::Read>{{selectAfter, {afterId}, {}}};
        });
        // With Change::none the rows stay as they are, and the result is not looked at.
        if (result.change == Change::everything)
            rows = result.rows.first().rows;
        else if (result.change == Change::appended)
            rows += result.rows.first().rows;
        return result.change;
    }

    AppendCursor cursor;
    QList<SqlRow> rows;
};

// The writes tried between two reads. They travel through the data table as int, so the rows cast
// them and the switch compares plain numbers.
enum Write {
    nothing,
    scan,
    scanThroughAnotherStore,
    twoScans,
    feed,
    firstFeed,
    answer,
    approval,
    insertOfAnotherConnection,
    writeOfAnotherConnectionBetweenScans,
    fileReplaced,
    huntReset,
    triggerInFile,
};

bool exec(const QString& path, const char* sql)
{
    // Opens a connection of its own that ends with this function, so the store sees the statement
    // as a write from outside.
    Database db(path);
    return db.exec(sql);
}

} // namespace

// A screen reads only the appended rows exactly when every change since its last read was this
// app's own insert; whatever it reads, it then holds what reading everything gives.
class AppendCursorTest : public QObject {
    Q_OBJECT

private slots:
    void readsOnlyWhatWasAppended_data()
    {
        QTest::addColumn<int>("write");
        QTest::addColumn<int>("expected");
        QTest::newRow("nothing") << int(nothing) << int(Change::none);
        QTest::newRow("a scan") << int(scan) << int(Change::appended);
        QTest::newRow("a scan through another store object")
            << int(scanThroughAnotherStore) << int(Change::appended);
        QTest::newRow("two scans") << int(twoScans) << int(Change::appended);
        QTest::newRow("a feed") << int(feed) << int(Change::appended);
        QTest::newRow("a file's first feed adds its index")
            << int(firstFeed) << int(Change::everything);
        QTest::newRow("an answer") << int(answer) << int(Change::everything);
        QTest::newRow("an approval") << int(approval) << int(Change::everything);
        QTest::newRow("an insert of another connection")
            << int(insertOfAnotherConnection) << int(Change::everything);
        QTest::newRow("another connection's write between two scans")
            << int(writeOfAnotherConnectionBetweenScans) << int(Change::everything);
        QTest::newRow("the file replaced") << int(fileReplaced) << int(Change::everything);
        QTest::newRow("a hunt reset") << int(huntReset) << int(Change::everything);
        QTest::newRow("a file with a trigger") << int(triggerInFile) << int(Change::everything);
    }

    void readsOnlyWhatWasAppended()
    {
        QFETCH(int, write);
        QFETCH(int, expected);
        TestDevice device;
        QuestStore store(device.alerts, device.documents);
        store.checkDB();
        const QString path = store.databasePath();
        int codes = 0;
        // The store is a parameter so that the same insert can go through either object. A QVERIFY
        // that fails in here returns from the lambda alone, and the test goes on marked as failed.
        const auto addPoints = [&](QuestStore& through, qint64 points) {
            ++codes;
            QVERIFY(through.savePointsData(QStringLiteral("points|%1").arg(codes),
                                           QStringLiteral("points"), points, codes,
                                           QStringLiteral("Scan")));
        };
        // Both inserts lie between beginFeed() and endFeed(), and the screen reads only after the
        // feed has ended.
        const auto storeFeed = [&] {
            store.beginFeed();
            addPoints(store, 7);
            addPoints(store, 8);
            QVERIFY(store.endFeed());
        };
        addPoints(store, 1);
        addPoints(store, 2);
        if (write == feed)
            storeFeed(); // the index is there before the screen reads
        // With this trigger an insert also changes older rows: points 1 and 2 become 2 and 3 when
        // the third row arrives. Reading only the new row would leave the old values on the
        // screen.
        if (write == triggerInFile)
            QVERIFY(exec(path, "CREATE TRIGGER BUMP AFTER INSERT ON LARKWAY BEGIN UPDATE LARKWAY "
                               "SET POINTS = POINTS + 1 WHERE ID < NEW.ID; END"));
        // A copy with other rows, for the file replaced under the screen.
        const QString other = device.root.filePath(QStringLiteral("other.db"));
        QVERIFY(QFile::copy(path, other));
        // The IDs stay the same and only the points differ, so looking for higher IDs would find
        // nothing and miss the replacement.
        QVERIFY(exec(other, "UPDATE LARKWAY SET POINTS = 40"));

        Screen screen;
        QCOMPARE(screen.read(store), Change::everything);
        // The second read shows that the cursor has caught up, so what the next one reports comes
        // from the write below.
        QCOMPARE(screen.read(store), Change::none);

        // A second store object over the same documents, and so over the same file.
        QuestStore another(device.alerts, device.documents);
        switch (write) {
        case nothing:
            break;
        case scan:
        case triggerInFile:
            addPoints(store, 3);
            break;
        case scanThroughAnotherStore:
            addPoints(another, 3);
            break;
        case twoScans:
            addPoints(store, 3);
            // An answer saved between the two scans leaves the quest rows alone and must not force
            // a full read.
            QVERIFY(store.saveAnswerData(1, 2, QStringLiteral("Red")));
            addPoints(store, 4);
            break;
        case feed:
        case firstFeed:
            storeFeed();
            break;
        case answer:
            QCOMPARE(store.updateRows("UPDATE LARKWAY SET POINTS = 9 WHERE ID = 1", {}),
                     QuestStore::Write::Written);
            break;
        case approval:
            QCOMPARE(store.updateAll("UPDATE LARKWAY SET ACCEPTED = 'No' WHERE ID = ?",
                                     {{qint64(1)}, {qint64(2)}}),
                     2);
            break;
        case insertOfAnotherConnection:
            QVERIFY(exec(path, "INSERT INTO LARKWAY (POINTS) VALUES (6)"));
            break;
        case writeOfAnotherConnectionBetweenScans:
            addPoints(store, 3);
            // The app's own insert that follows must not hide this change to row 1. Reading only
            // what was appended would keep its points at 1 instead of 0.
            QVERIFY(exec(path, "UPDATE LARKWAY SET POINTS = 0 WHERE ID = 1"));
            addPoints(store, 4);
            break;
        case fileReplaced:
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::rename(other, path));
            break;
        case huntReset:
            // The two rows held before are gone and one new row is there, so adding to the old
            // list would show three.
            store.delPictures();
            store.dropQuestTable();
            store.dropAnswerTable();
            store.createQuestTable();
            addPoints(store, 5);
            break;
        }
        QCOMPARE(int(screen.read(store)), expected);
        // The rows are compared with a full read in every case, whichever way the cursor chose.
        QCOMPARE(screen.rows, store.readRows(selectAll).rows);
        // And from there on it follows appends again, unless the file's schema forbids it.
        addPoints(store, 11);
        // The trigger is still in the file, so each further insert means a full read there.
        QCOMPARE(screen.read(store),
                 write == triggerInFile ? Change::everything : Change::appended);
        QCOMPARE(screen.rows, store.readRows(selectAll).rows);
    }

    // Nothing read from a file that cannot be read, or that lacks the table, is kept.
    void failedReadsAreNeverKept()
    {
        TestDevice device;
        QuestStore store(device.alerts, device.documents);
        AppendCursor cursor;
        const QList<QuestStore::Read> all = {{selectAll, {}, {}}};
        const auto after = [](qint64 afterId) {
            return QList<QuestStore::Read>{{selectAfter, {afterId}, {}}};
        };
        // The store has not set up its table yet, so the statement cannot be prepared. The read
        // after this one must report everything again; none would pass the failure off as a known
        // state.
        AppendCursor::Result result = cursor.read(store, all, after);
        QCOMPARE(result.change, Change::everything);
        QCOMPARE(result.rows.first().status, QuestStore::Rows::Status::NotPrepared);
        QCOMPARE(cursor.read(store, all, after).change, Change::everything);
        // Now the file exists and has a schema, but still not the table that is asked for.
        QVERIFY(exec(store.databasePath(), "CREATE TABLE OTHER (X)"));
        QCOMPARE(cursor.read(store, all, after).rows.first().status,
                 QuestStore::Rows::Status::NotPrepared);
        QCOMPARE(cursor.read(store, all, after).change, Change::everything);
        store.checkDB();
        result = cursor.read(store, all, after);
        QCOMPARE(result.change, Change::everything);
        // A table without rows is a good read. It is kept, and the next read reports none.
        QVERIFY(result.rows.first().ok());
        QCOMPARE(cursor.read(store, all, after).change, Change::none);
        // Other statements read everything.
        QCOMPARE(cursor.read(store, {{"SELECT ID FROM LARKWAY", {}, {}}}, after).change,
                 Change::everything);
    }
};

QTEST_MAIN(AppendCursorTest)
#include "tst_appendcursor.moc"
