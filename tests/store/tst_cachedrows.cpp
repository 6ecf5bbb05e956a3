#include <QFile>
#include <QtTest>

#include "common/TestDevice.h"
#include "store/CachedRows.h"
#include "store/QuestStore.h"
#include "store/Sqlite.h"

namespace {

constexpr const char* selectPoints = "SELECT POINTS FROM LARKWAY WHERE CATEGORY = 'points'";

QList<qint64> points(const QuestStore::Rows& rows)
{
    QList<qint64> values;
    for (const SqlRow& row : rows.rows)
        values << row.value(0).integer();
    return values;
}

} // namespace

// A screen's cached rows must never outlive a change to the file: every kind of write the app
// and its tools make, also one that leaves the size and the second unchanged, reads again.
class CachedRowsTest : public QObject {
    Q_OBJECT

private slots:
    void readsAgainAfterEveryChangeAndOnlyThen()
    {
        TestDevice device;
        QuestStore store(device.alerts, device.documents);
        store.checkDB();
        store.savePointsData(QStringLiteral("points|1"), QStringLiteral("points"), 5, 1,
                             QStringLiteral("1"));
        CachedRows cache;
        bool changed = false;
        QCOMPARE(points(cache.read(store, selectPoints, changed)), QList<qint64>{5});
        QVERIFY(changed);
        QCOMPARE(points(cache.read(store, selectPoints, changed)), QList<qint64>{5});
        QVERIFY(!changed);

        // Same length, same size of file, within the same clock tick.
        QCOMPARE(store.updateRows("UPDATE LARKWAY SET POINTS = 7 WHERE CODEID = 1", {}),
                 QuestStore::Write::Written);
        QCOMPARE(points(cache.read(store, selectPoints, changed)), QList<qint64>{7});
        QVERIFY(changed);

        // A write that leaves these rows as they were.
        store.savePrizeData(QStringLiteral("prize|1"), QStringLiteral("prize"),
                            QStringLiteral("Cap"), 3, QStringLiteral("1"));
        QCOMPARE(points(cache.read(store, selectPoints, changed)), QList<qint64>{7});
        QVERIFY(!changed);

        // Another statement.
        cache.read(store, "SELECT POINTS FROM LARKWAY", changed);
        QVERIFY(changed);
        QCOMPARE(points(cache.read(store, selectPoints, changed)), QList<qint64>{7});
        QVERIFY(changed);

        // The file replaced by a fresh one, as a hunt reset does.
        QVERIFY(QFile::remove(store.databasePath()));
        store.checkDB();
        store.savePointsData(QStringLiteral("points|2"), QStringLiteral("points"), 9, 2,
                             QStringLiteral("1"));
        QCOMPARE(points(cache.read(store, selectPoints, changed)), QList<qint64>{9});
        QVERIFY(changed);

        // A write through a connection of its own.
        {
            Database db(store.databasePath());
            QVERIFY(db.exec("UPDATE LARKWAY SET POINTS = 3"));
        }
        QCOMPARE(points(cache.read(store, selectPoints, changed)), QList<qint64>{3});
        QVERIFY(changed);
    }

    void failedReadsAreNeverKept()
    {
        TestDevice device;
        QuestStore store(device.alerts, device.documents);
        CachedRows cache;
        bool changed = false;
        // No file yet, then a file without the table: read each time.
        QCOMPARE(cache.read(store, selectPoints, changed).status,
                 QuestStore::Rows::Status::NotPrepared);
        QVERIFY(changed);
        {
            Database db(store.databasePath());
            QVERIFY(db.exec("CREATE TABLE OTHER (X)"));
        }
        QCOMPARE(cache.read(store, selectPoints, changed).status,
                 QuestStore::Rows::Status::NotPrepared);
        QCOMPARE(cache.read(store, selectPoints, changed).status,
                 QuestStore::Rows::Status::NotPrepared);
        QVERIFY(changed);
        {
            Database db(store.databasePath());
            QVERIFY(db.exec("CREATE TABLE LARKWAY (POINTS INTEGER, CATEGORY TEXT)"));
        }
        QCOMPARE(cache.read(store, selectPoints, changed).status, QuestStore::Rows::Status::Read);
        QVERIFY(changed);
    }
};

QTEST_MAIN(CachedRowsTest)
#include "tst_cachedrows.moc"
