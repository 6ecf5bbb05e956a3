#include <QtTest>

#include <functional>

#include "app/PreferenceKeys.h"
#include "common/InterpreterRig.h"
#include "common/QuestRows.h"
#include "store/FeedHost.h"
#include "store/QuestFeed.h"
#include "store/QuestStore.h"
#include "store/Sqlite.h"

namespace {

QByteArray code(qint64 id, const QString& record)
{
    return "<Code><ID>" + QByteArray::number(id) + "</ID><Content>" + record.toUtf8().toHex() +
           "</Content></Code>";
}

QByteArray answer(qint64 codeId, qint64 answerId, const QString& text)
{
    return "<Answer><CodeID>" + QByteArray::number(codeId) + "</CodeID><AnswerID>" +
           QByteArray::number(answerId) + "</AnswerID><AnswerContent>" + text.toUtf8().toHex() +
           "</AnswerContent></Answer>";
}

QByteArray feedOf(const QByteArray& elements)
{
    return "<?xml version=\"1.0\"?>\n<QuestFeed>" + elements + "</QuestFeed>\n";
}

const QString trivia = QStringLiteral("trivia|x|5|5|Bridge|Count the arches");
const QString multi = QStringLiteral("multi|x|3|3|Colour|Pick one");
const QString inst = QStringLiteral("inst|Find the red door");
const QByteArray flatFeed = feedOf(code(11, trivia) + code(12, multi) + answer(12, 1, "Red") +
                                   code(13, inst) + answer(12, 2, "Blue"));

// The hunt as the app builds it, its feed walking through a host that hands everything on to the
// hunt and lets a test look at the file between codes: `onCode` runs before each code goes in.
class Phone : public InterpreterRig, public FeedHost {
public:
    Phone()
    {
        device.preferences.setString(Key::timerExpired, HuntState::none);
        device.preferences.synchronize();
        store.checkDB();
    }

    void walk(const QByteArray& body) { QVERIFY(watchedFeed.parseFeed(body).read); }
    QString path() const { return store.databasePath(); }
    QStringList codeIds() const
    {
        QStringList ids;
        for (const QStringList& row : questRows(path()))
            ids << row[8];
        return ids;
    }

    void showWaitPrompt() override {}
    void removeWaitPrompt() override {}
    void teamNamePrompt() override {}
    void checkQuestCode(qint64 codeId, const std::optional<QString>& record) override
    {
        if (onCode)
            onCode(codeId);
        hunt.checkQuestCode(codeId, record);
    }
    void saveAnswerData(qint64 answerId, qint64 codeId, const QString& text) override
    {
        hunt.saveAnswerData(answerId, codeId, text);
    }
    void feedWalkStarted() override { hunt.feedWalkStarted(); }
    void feedWalkEnded() override { hunt.feedWalkEnded(); }
    QSizeF showHostedByLogo(const QImage&) override { return {}; }

    std::function<void(qint64)> onCode;
    QuestFeed watchedFeed{device.platform, pending, *this};
};

} // namespace

class FeedTransactionTest : public QObject {
    Q_OBJECT

private slots:
    // A real refusal by SQLite in the middle of the feed: that one row is undone, the rows
    // written before and after it stay, and the player hears of it once.
    void aFailedInsertUndoesOnlyItself_data()
    {
        QTest::addColumn<QByteArray>("trigger");
        QTest::addColumn<QStringList>("codeIds");
        QTest::addColumn<int>("answers");
        QTest::newRow("code row") << QByteArray("CREATE TRIGGER refuse BEFORE INSERT ON LARKWAY "
                                                "WHEN NEW.CODEID = 12 BEGIN SELECT "
                                                "RAISE(ABORT, 'refused'); END")
                                  << QStringList{"11", "13"} << 2;
        // FAIL keeps what a statement did up to the error; the savepoint still takes it back.
        QTest::newRow("answer row") << QByteArray("CREATE TRIGGER refuse AFTER INSERT ON LWANSWERS "
                                                  "WHEN NEW.ANSWERID = 1 BEGIN SELECT "
                                                  "RAISE(FAIL, 'refused'); END")
                                    << QStringList{"11", "12", "13"} << 1;
    }
    void aFailedInsertUndoesOnlyItself()
    {
        QFETCH(QByteArray, trigger);
        QFETCH(QStringList, codeIds);
        QFETCH(int, answers);
        Phone phone;
        {
            Database db(phone.path());
            QVERIFY(db.exec(trigger));
        }
        phone.walk(flatFeed);
        QCOMPARE(phone.codeIds(), codeIds);
        QCOMPARE(answerRows(phone.path()).size(), answers);
        QCOMPARE(phone.device.alertTitles(), QStringList{"Uh Oh!"});
        QVERIFY(!phone.store.inFeed());
    }

    // The same deep into a long feed, where many rows were written before the refused one and
    // after the last one kept for sure: every other row stays, in order, and only the refused
    // rows go (FAIL would keep what they did up to the error).
    void aFailedInsertDeepInALongFeedUndoesOnlyItself()
    {
        Phone phone;
        {
            Database db(phone.path());
            QVERIFY(db.exec("CREATE TRIGGER refuse AFTER INSERT ON LARKWAY WHEN NEW.CODEID IN "
                            "(70, 100, 101, 163) BEGIN SELECT RAISE(FAIL, 'refused'); END"));
        }
        QByteArray elements;
        QStringList expected;
        for (int id = 1; id <= 170; ++id) {
            elements += code(id, QStringLiteral("trivia|x|5|5|Bridge %1|Count").arg(id));
            if (id != 70 && id != 100 && id != 101 && id != 163)
                expected << QString::number(id);
        }
        phone.walk(feedOf(elements));
        QCOMPARE(phone.codeIds(), expected);
        QCOMPARE(phone.device.alertTitles(), QStringList{"Uh Oh!"});
        QVERIFY(!phone.store.inFeed());
    }

    // An error that ends SQLite's transaction by itself (an I/O error, a full disk; here a
    // trigger's ROLLBACK) takes every row written so far with it: they are written again, so
    // only the refused codes are missing, at any place in the feed and its runs of rows.
    void aRolledBackTransactionKeepsEveryEarlierRow_data()
    {
        QTest::addColumn<QList<int>>("refused");
        QTest::newRow("the 100th of 150") << QList<int>{100};
        QTest::newRow("first, at the ends of a run, last") << QList<int>{1, 64, 65, 130, 150};
    }
    void aRolledBackTransactionKeepsEveryEarlierRow()
    {
        QFETCH(QList<int>, refused);
        QStringList ids;
        for (int id : refused)
            ids << QString::number(id);
        Phone phone;
        {
            Database db(phone.path());
            QVERIFY(db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON LARKWAY WHEN "
                                           "NEW.CODEID IN (%1) BEGIN SELECT RAISE(ROLLBACK, "
                                           "'disk I/O error'); END")
                                .arg(ids.join(','))
                                .toUtf8()));
        }
        QByteArray elements;
        QStringList expected;
        for (int id = 1; id <= 150; ++id) {
            elements += code(id, QStringLiteral("trivia|x|5|5|Bridge %1|Count").arg(id));
            if (id % 10 == 0)
                elements += answer(id, 1, "Red");
            if (!refused.contains(id))
                expected << QString::number(id);
        }
        phone.walk(feedOf(elements));
        QCOMPARE(phone.codeIds(), expected);
        QCOMPARE(answerRows(phone.path()).size(), 15);
        QCOMPARE(phone.device.alertTitles(), QStringList{"Uh Oh!"});
        QVERIFY(!phone.store.inFeed());
    }

    // The duplicate test sees what this feed has written so far, and what an earlier one
    // committed: no code is stored twice.
    void noCodeIsStoredTwice()
    {
        Phone phone;
        phone.walk(feedOf(code(11, trivia) + code(12, multi) + code(14, trivia)));
        QCOMPARE(phone.codeIds(), (QStringList{"11", "12"}));
        QCOMPARE(phone.device.alertTitles(), QStringList{"Nice Try!"});

        phone.device.alerts.answer(0, 0);
        phone.walk(flatFeed);
        QCOMPARE(phone.codeIds(), (QStringList{"11", "12", "13"}));
        // The refusals of the second feed share one alert while it waits.
        QCOMPARE(phone.device.alertTitles(), (QStringList{"Nice Try!", "Nice Try!"}));
        QCOMPARE(answerRows(phone.path()).size(), 2);
    }

    // Until the walk ends nothing of the feed is in the file, so a program stopped half-way
    // leaves the database as it was before the feed.
    void theFeedIsInvisibleUntilItEnds()
    {
        Phone phone;
        QVERIFY(phone.store.saveChallengeData(inst, "inst", 0, "null", "Scanned first", 9, "Scan"));
        QList<int> seen;
        phone.onCode = [&](qint64) { seen << questRows(phone.path()).size(); };
        phone.walk(flatFeed);
        QCOMPARE(seen, (QList<int>{1, 1, 1}));
        QCOMPARE(phone.codeIds(), (QStringList{"9", "11", "12"}));
        QCOMPARE(phone.device.alertTitles(), QStringList{"Nice Try!"});
    }

    // A commit that cannot happen (another reader holds the file) keeps nothing of the feed,
    // says so, and lets go of the file for the operations after it.
    void aFailedCommitKeepsNothingAndSaysSo()
    {
        Phone phone;
        Database reader(phone.path());
        std::optional<Statement> holding;
        phone.onCode = [&](qint64 codeId) {
            if (codeId != 13)
                return;
            QVERIFY(reader.exec("BEGIN"));
            holding.emplace(reader, "SELECT ID FROM LARKWAY");
            QCOMPARE(holding->step(), Step::Done);
        };
        phone.walk(flatFeed);
        holding.reset();
        QVERIFY(reader.exec("COMMIT"));
        QCOMPARE(phone.codeIds(), QStringList{});
        QCOMPARE(answerRows(phone.path()).size(), 0);
        QCOMPARE(phone.device.alertTitles(), QStringList{"Uh Oh!"});
        QVERIFY(!phone.store.inFeed());

        QVERIFY(phone.store.saveChallengeData(inst, "inst", 0, "null", "Later", 9, "Scan"));
        QCOMPARE(phone.codeIds(), QStringList{"9"});
    }

    // A file from before the index gains it with its next feed, rows and all.
    void anOldFileGainsTheIndexAndKeepsItsRows()
    {
        Phone phone;
        QVERIFY(phone.store.saveChallengeData(inst, "inst", 0, "null", "Old", 7, "Scan"));
        auto index = [&] {
            QStringList columns;
            Database db(phone.path());
            Statement info(db, "SELECT ii.name FROM sqlite_master AS m, "
                               "pragma_index_info(m.name) AS ii WHERE m.type = 'index' AND "
                               "m.tbl_name = 'LARKWAY'");
            while (info.step() == Step::Row)
                columns << info.columnText(0);
            return columns;
        };
        QCOMPARE(index(), QStringList{});
        phone.walk(flatFeed);
        QCOMPARE(index(), QStringList{"QRSTRING"});
        QCOMPARE(phone.codeIds(), (QStringList{"7", "11", "12"}));
        phone.walk(flatFeed);
        QCOMPARE(index(), QStringList{"QRSTRING"});
    }
};

QTEST_GUILESS_MAIN(FeedTransactionTest)
#include "tst_feedtransaction.moc"
