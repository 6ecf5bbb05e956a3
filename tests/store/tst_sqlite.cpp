#include <QtTest>

#include "store/Sqlite.h"

// The wrapper against a real file: a statement never runs with a value missing or refused.
class SqliteTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;

    Database freshTable()
    {
        QFile::remove(dir.filePath("t.db"));
        Database db(dir.filePath("t.db"));
        if (!db.exec("CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME TEXT, N INTEGER)") ||
            !db.exec("INSERT INTO T (NAME, N) VALUES ('a', 1), ('b', NULL), (NULL, 3)"))
            qFatal("cannot set up the table");
        return db;
    }

private slots:
    // Any statement short of values, over-supplied, or bound out of range refuses to step, so a
    // missing value never runs as NULL.
    void badBindsNeverRun_data()
    {
        QTest::addColumn<QByteArray>("sql");
        QTest::addColumn<int>("valueCount");
        QTest::newRow("one short") << QByteArray("UPDATE T SET NAME = ? WHERE ID = ?") << 1;
        QTest::newRow("none given") << QByteArray("DELETE FROM T WHERE N = ?") << 0;
        QTest::newRow("one too many") << QByteArray("UPDATE T SET NAME = ? WHERE ID = ?") << 3;
        QTest::newRow("values, no placeholder") << QByteArray("DELETE FROM T") << 1;
    }
    void badBindsNeverRun()
    {
        QFETCH(QByteArray, sql);
        QFETCH(int, valueCount);
        Database db = freshTable();
        Statement statement(db, sql);
        QVERIFY(statement.isPrepared());
        SqlValues values;
        for (int i = 0; i < valueCount; ++i)
            values << SqlValue(qint64(i + 1));
        QVERIFY(!statement.bindAll(values));
        QVERIFY(!statement.isBound());
        QCOMPARE(statement.step(), Step::Error);
        Statement count(db, "SELECT COUNT(*), COUNT(NAME) FROM T");
        QCOMPARE(count.step(), Step::Row);
        QCOMPARE(count.columnInt64(0), 3);
        QCOMPARE(count.columnInt64(1), 2);
    }

    void singleBindsAreCheckedToo()
    {
        Database db = freshTable();
        {
            // Placeholder 2 is never bound.
            Statement partly(db, "UPDATE T SET NAME = ? WHERE ID = ?");
            QVERIFY(partly.bindText(1, "x"));
            QCOMPARE(partly.step(), Step::Error);
        }
        {
            // Index 3 does not exist; the good binds do not make up for it.
            Statement outOfRange(db, "UPDATE T SET NAME = ? WHERE ID = ?");
            QVERIFY(outOfRange.bindText(1, "x"));
            QVERIFY(outOfRange.bindInt64(2, 1));
            QVERIFY(!outOfRange.bindInt64(3, 1));
            QCOMPARE(outOfRange.step(), Step::Error);
        }
        {
            Statement fine(db, "UPDATE T SET NAME = ? WHERE ID = ?");
            QVERIFY(fine.bindAll({"x", 1}));
            QCOMPARE(fine.step(), Step::Done);
            QCOMPARE(db.changes(), 1);
        }
        // An unprepared statement binds nothing and never steps.
        Statement broken(db, "SELECT * FROM NO_SUCH_TABLE WHERE A = ?");
        QVERIFY(!broken.isPrepared());
        QVERIFY(!broken.bindAll({1}));
        QCOMPARE(broken.step(), Step::Error);
    }

    // Columns read as SQLite converts them: NULL as 0 and a null QString, integers as decimal
    // text, text as its leading integer.
    void rowsReadEveryColumnType()
    {
        Database db = freshTable();
        Statement query(db, "SELECT ID, NAME, N, '12 points', 2.5 FROM T ORDER BY ID");
        QVERIFY(query.bindAll({}));
        QList<SqlRow> rows;
        while (query.step() == Step::Row)
            rows << query.row();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0][0], SqlValue(1));
        QCOMPARE(rows[0][1], SqlValue("a"));
        QCOMPARE(rows[0][0].text(), "1");
        QVERIFY(rows[1][2].isNull());
        QCOMPARE(rows[1][2].integer(), 0);
        QVERIFY(rows[2][1].text().isNull());
        QCOMPARE(rows[0][3].integer(), 12);
        QCOMPARE(rows[0][3].text(), "12 points");
        QCOMPARE(rows[0][4].text(), "2.5");
        QCOMPARE(rows[0][4].integer(), 2);
    }

    void textRoundTripsExactly()
    {
        Database db = freshTable();
        const QString awkward = QStringLiteral("it's \"q\" ; -- \u00e9\u6f22 %1 \\' ?");
        Statement insert(db, "INSERT INTO T (NAME, N) VALUES (?, ?)");
        QVERIFY(insert.bindAll({awkward, std::numeric_limits<qint64>::min()}));
        QCOMPARE(insert.step(), Step::Done);
        Statement read(db, "SELECT NAME, N FROM T WHERE NAME = ?");
        QVERIFY(read.bindAll({awkward}));
        QCOMPARE(read.step(), Step::Row);
        QCOMPARE(read.row(), (SqlRow{awkward, std::numeric_limits<qint64>::min()}));
    }

    // A statement run again and again writes each run's own text, longer or shorter, ASCII or
    // not, empty text as empty (never NULL), and refuses text for a placeholder it lacks.
    void oneStatementWritesEachRunsOwnText()
    {
        Database db = freshTable();
        const QStringList texts = {QStringLiteral("a much longer text than the next one"),
                                   QStringLiteral("short"),
                                   QStringLiteral("\u00e9t\u00e9 \u6f22"),
                                   QStringLiteral("plain again"),
                                   QString(),
                                   QStringLiteral("")};
        Statement insert(db, "INSERT INTO T (NAME, N) VALUES (?, ?)");
        for (int i = 0; i < texts.size(); ++i) {
            QVERIFY(insert.bindText(1, texts[i]));
            QVERIFY(insert.bindInt64(2, 100 + i));
            QCOMPARE(insert.step(), Step::Done);
            insert.reset();
        }
        QVERIFY(!insert.bindText(3, QStringLiteral("x")));
        QCOMPARE(insert.step(), Step::Error);
        Statement read(db, "SELECT NAME, NAME IS NULL FROM T WHERE N >= 100 ORDER BY N");
        QStringList written;
        while (read.step() == Step::Row) {
            QCOMPARE(read.columnInt64(1), 0);
            written << read.columnText(0);
        }
        QCOMPARE(written, (QStringList{texts[0], texts[1], texts[2], texts[3], "", ""}));
    }
};

QTEST_GUILESS_MAIN(SqliteTest)
#include "tst_sqlite.moc"
