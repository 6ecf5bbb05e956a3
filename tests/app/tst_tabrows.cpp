#include <QFile>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QtTest>

#include <memory>

#include "app/LWAppDelegate.h"
#include "app/PreferenceKeys.h"
#include "challenges/ChallengeListScreen.h"
#include "common/ScreenDrivers.h"
#include "common/TestDevice.h"
#include "hunt/Hunt.h"
#include "scoring/PointsScreen.h"
#include "screens/AppScreens.h"
#include "store/QuestStore.h"
#include "store/Sqlite.h"
#include "ui/NavigationController.h"
#include "ui/TabBarController.h"

namespace {

// What the points tab shows.
struct PointsShown {
    QString collected, scanned;
    QStringList points, prizes;
    bool operator==(const PointsShown&) const = default;
};

PointsShown shown(PointsScreen* screen)
{
    return {drive(screen).collected(), drive(screen).scanned(),
            drive(screen).pointsLines(), drive(screen).prizeLines()};
}

// What the challenge list shows: its rows, and each row's text and height in the view.
struct ListShown {
    QList<ChallengeRow> rows;
    QStringList texts;
    QList<int> heights;
    bool operator==(const ListShown&) const = default;
};

ListShown shown(ChallengeListScreen* screen)
{
    ListShown list{screen->challenges(), {}, {}};
    const QAbstractItemModel* model = drive(screen).tableView()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        list.texts << index.data(Qt::DisplayRole).toString();
        list.heights << index.data(Qt::SizeHintRole).toSize().height();
    }
    return list;
}

// The app with both tabs seen, and the ways a hunt's rows change.
struct App {
    explicit App(const QString& option)
    {
        setViewOption(device.preferences, option);
        registerAppScreens(device.storyboard, hunt);
        delegate = std::make_unique<LWAppDelegate>(device.platform);
        delegate->applicationDidFinishLaunchingWithOptions();
        delegate->applicationDidBecomeActive();
        store.checkDB();
    }

    ChallengeListScreen* list() const
    {
        return qobject_cast<ChallengeListScreen*>(
            delegate->navigationControllerAt(1)->viewControllerAt(0));
    }
    PointsScreen* points() const
    {
        return qobject_cast<PointsScreen*>(
            delegate->navigationControllerAt(2)->viewControllerAt(0));
    }
    void showTabs()
    {
        TabBarController* tabs = delegate->tabBarController();
        for (int tab : {0, 1, 0, 2, 0})
            tabs->setSelectedIndex(tab);
    }

    void scan(const QString& category, qint64 points = 5, const QString& title = {})
    {
        const QString code = QStringLiteral("%1|%2").arg(category).arg(++codes);
        if (category == QLatin1String("points"))
            QVERIFY(store.savePointsData(code, category, points, codes, QStringLiteral("Scan")));
        else if (category == QLatin1String("prize"))
            QVERIFY(store.savePrizeData(code, category, title, codes, QStringLiteral("Scan")));
        else if (category == QLatin1String("chkin"))
            QVERIFY(store.saveChallengeData(code + QStringLiteral("|t|d|5|51.5|-0.12"), category,
                                            points, QStringLiteral("Check %1").arg(codes),
                                            QStringLiteral("Go there"), codes,
                                            QStringLiteral("Scan")));
        else
            QVERIFY(store.saveChallengeData(
                code, category, points,
                category == QLatin1String("rule") ? QStringLiteral("null")
                                                  : QStringLiteral("Challenge %1").arg(codes),
                QStringLiteral("Rule or description %1, long enough to wrap over two lines of "
                               "the list")
                    .arg(codes),
                codes, QStringLiteral("Scan")));
    }
    void feed()
    {
        store.beginFeed();
        for (const char* category : {"trivia", "points", "rule", "photo", "prize", "chkin"})
            scan(QString::fromLatin1(category), 3, QStringLiteral("Feed Cap"));
        QVERIFY(store.saveAnswerData(1, codes, QStringLiteral("Red")));
        QVERIFY(store.endFeed());
    }
    bool exec(const char* sql) const
    {
        Database db(store.databasePath());
        return db.exec(sql);
    }

    // Both tabs, shown again, hold what screens made afresh read from the file now.
    void expectWhatAFullReadShows()
    {
        showTabs();
        PointsScreen freshPoints(device.platform, hunt);
        freshPoints.resize(points()->size());
        freshPoints.show();
        ChallengeListScreen freshList(device.platform, hunt);
        freshList.show();
        QCOMPARE(shown(points()), shown(&freshPoints));
        QCOMPARE(shown(list()), shown(&freshList));
    }

    TestDevice device;
    Hunt hunt{device.platform};
    QuestStore store{device.alerts, device.documents};
    std::unique_ptr<LWAppDelegate> delegate;
    int codes = 0;
};

} // namespace

// The tabs read only the rows appended since they last showed, when that is all that changed;
// after every kind of change they show exactly what reading everything again shows.
class TabRowsTest : public QObject {
    Q_OBJECT

private slots:
    void everyKindOfChangeShowsWhatAFullReadShows_data()
    {
        QTest::addColumn<QString>("option");
        QTest::newRow("all") << QStringLiteral("all");
        QTest::newRow("complete") << QStringLiteral("complete");
        QTest::newRow("incomplete") << QStringLiteral("incomplete");
    }

    void everyKindOfChangeShowsWhatAFullReadShows()
    {
        QFETCH(QString, option);
        App app(option);
        app.expectWhatAFullReadShows(); // the empty hunt's placeholders

        // Scans, one kind at a time, onto the placeholders.
        app.scan(QStringLiteral("points"), 25);
        app.expectWhatAFullReadShows();
        app.scan(QStringLiteral("trivia"));
        app.scan(QStringLiteral("prize"), 0, QStringLiteral("Cap"));
        app.expectWhatAFullReadShows();

        // A file's first feed (it adds an index), then another one.
        app.feed();
        app.expectWhatAFullReadShows();
        app.feed();
        app.expectWhatAFullReadShows();
        const QString earlier = app.device.root.filePath(QStringLiteral("earlier.db"));
        QVERIFY(QFile::copy(app.store.databasePath(), earlier));

        // Scans of every kind, a prize won again and a new one, negative points.
        for (const char* category :
             {"action", "photo", "draw", "multi", "actpic", "rule", "chkin", "inst", "mystery"})
            app.scan(QString::fromLatin1(category), 10);
        app.scan(QStringLiteral("points"), -10);
        app.scan(QStringLiteral("prize"), 0, QStringLiteral("Cap"));
        app.scan(QStringLiteral("prize"), 0, QStringLiteral("Acorn"));
        app.expectWhatAFullReadShows();
        // Prizes counted in their place among the titles, as SQLite orders their bytes: before,
        // between and after the others, letter case and accents apart, and an empty title.
        for (const char* title : {"Écharpe", "cap", "Cap", "Badge", "", "Zither", "Écharpe"})
            app.scan(QStringLiteral("prize"), 0, QString::fromUtf8(title));
        app.expectWhatAFullReadShows();
        app.scan(QStringLiteral("prize"), 0, QStringLiteral("Acorn"));
        app.expectWhatAFullReadShows();

        // Answers, one of them "NULL" (incomplete to LIKE, checked to the mark).
        QCOMPARE(app.store.updateRows("UPDATE LARKWAY SET ANSWER = 'done' WHERE CATEGORY = "
                                      "'action'",
                                      {}),
                 QuestStore::Write::Written);
        QCOMPARE(app.store.updateRows("UPDATE LARKWAY SET ANSWER = 'NULL' WHERE CATEGORY = "
                                      "'trivia'",
                                      {}),
                 QuestStore::Write::Written);
        app.expectWhatAFullReadShows();
        app.scan(QStringLiteral("points"), 7);
        app.expectWhatAFullReadShows();

        // The host's approval.
        QVERIFY(app.store.updateAll("UPDATE LARKWAY SET ACCEPTED = 'Yes' WHERE CODEID = ?",
                                    {{qint64(2)}, {qint64(10)}}) > 0);
        app.expectWhatAFullReadShows();

        // A copy of the file as the tabs last read it whole put back after a scan: the rows
        // of that read again.
        const QString backup = app.device.root.filePath(QStringLiteral("backup.db"));
        QVERIFY(QFile::copy(app.store.databasePath(), backup));
        app.scan(QStringLiteral("trivia"));
        app.scan(QStringLiteral("points"), 4);
        app.expectWhatAFullReadShows();
        QVERIFY(QFile::remove(app.store.databasePath()));
        QVERIFY(QFile::rename(backup, app.store.databasePath()));
        app.expectWhatAFullReadShows();

        // Another program: a thousand rows and an answer, then scans again.
        QVERIFY(app.exec("INSERT INTO LARKWAY (QRSTRING, CATEGORY, POINTS, TITLE, DESCRIPTION, "
                         "ANSWER, ACCEPTED) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i "
                         "+ 1 FROM n WHERE i < 1000) SELECT 'x' || i, CASE i % 3 WHEN 0 THEN "
                         "'points' WHEN 1 THEN 'photo' ELSE 'prize' END, i, 'T' || (i % 7), "
                         "'D', CASE i % 2 WHEN 0 THEN 'null' ELSE 'Yes' END, 'Yes' FROM n"));
        app.expectWhatAFullReadShows();
        QVERIFY(app.exec("UPDATE LARKWAY SET ANSWER = 'x' WHERE ID = 3"));
        app.scan(QStringLiteral("photo"));
        app.expectWhatAFullReadShows();

        // The file replaced by an earlier copy, then scans into it.
        QVERIFY(QFile::remove(app.store.databasePath()));
        QVERIFY(QFile::copy(earlier, app.store.databasePath()));
        app.expectWhatAFullReadShows();
        app.scan(QStringLiteral("points"), 1);
        app.scan(QStringLiteral("draw"));
        app.expectWhatAFullReadShows();

        // A hunt reset, and the new hunt's first scans.
        app.store.delPictures();
        app.store.dropQuestTable();
        app.store.dropAnswerTable();
        app.store.createQuestTable();
        app.expectWhatAFullReadShows();
        app.scan(QStringLiteral("multi"));
        app.scan(QStringLiteral("points"), 2);
        app.expectWhatAFullReadShows();
    }

    // An answer or an approval changes one row: the list puts that row in its place (or takes
    // it out, or in, as the filter says) without making the list anew, and the points follow
    // the approval; both still show exactly what reading everything shows.
    void oneRowChangesShowWhatAFullReadShows_data()
    {
        QTest::addColumn<QString>("option");
        QTest::newRow("all") << QStringLiteral("all");
        QTest::newRow("complete") << QStringLiteral("complete");
        QTest::newRow("incomplete") << QStringLiteral("incomplete");
    }

    void oneRowChangesShowWhatAFullReadShows()
    {
        QFETCH(QString, option);
        App app(option);
        for (const char* category : {"trivia", "points", "photo", "action", "rule", "multi"})
            app.scan(QString::fromLatin1(category), 10);
        app.expectWhatAFullReadShows();
        const auto answer = [&](qint64 id, const QString& text) {
            QCOMPARE(app.store.updateRows("UPDATE LARKWAY SET ANSWER = ? WHERE ID = ?", {text, id}),
                     QuestStore::Write::Written);
        };
        const auto approve = [&](qint64 id, const QString& value) {
            QCOMPARE(
                app.store.updateAll("UPDATE LARKWAY SET ACCEPTED = ? WHERE ID = ?", {{value, id}}),
                1);
        };

        // The newest row (the complete list's first, in place of its placeholder), one in the
        // middle, the oldest; then one back to unanswered.
        answer(6, QStringLiteral("Blue"));
        app.expectWhatAFullReadShows();
        int resets = 0;
        connect(drive(app.list()).tableView()->model(), &QAbstractItemModel::modelReset, this,
                [&] { ++resets; });
        answer(3, QStringLiteral("3"));
        answer(1, QStringLiteral("1887"));
        app.expectWhatAFullReadShows();
        answer(3, QStringLiteral("null"));
        app.expectWhatAFullReadShows();
        // Approvals of a challenge and of a points code, and one taken back.
        approve(1, QStringLiteral("Yes"));
        approve(2, QStringLiteral("No"));
        app.expectWhatAFullReadShows();
        approve(2, QStringLiteral("Yes"));
        approve(1, QStringLiteral("No"));
        app.expectWhatAFullReadShows();
        // A scan and an answer to it before the tabs show again, and an answer to an older one.
        app.scan(QStringLiteral("draw"));
        answer(7, QStringLiteral("7"));
        answer(4, QStringLiteral("done"));
        app.expectWhatAFullReadShows();
        QCOMPARE(resets, 0);

        // Every row answered, then every one unanswered again: the list's placeholder comes and
        // goes as a full read has it.
        for (qint64 id : {1, 3, 4, 5, 6, 7})
            answer(id, QStringLiteral("x"));
        app.expectWhatAFullReadShows();
        for (qint64 id : {1, 3, 4, 5, 6, 7})
            answer(id, QStringLiteral("null"));
        app.expectWhatAFullReadShows();

        // A change to what the points count, and the same row changed twice over: read whole.
        QCOMPARE(app.store.updateRows("UPDATE LARKWAY SET POINTS = 40 WHERE ID = ?", {qint64(2)}),
                 QuestStore::Write::Written);
        app.expectWhatAFullReadShows();
        answer(1, QStringLiteral("a"));
        answer(1, QStringLiteral("null"));
        app.expectWhatAFullReadShows();
    }

    // A scan that takes a sum past the 64-bit limit fails the sum as reading it whole does.
    void aSumPastTheLimitIsToldAsAWholeReadTellsIt()
    {
        App app(QStringLiteral("all"));
        app.scan(QStringLiteral("points"), 5);
        QVERIFY(app.exec("UPDATE LARKWAY SET POINTS = 9223372036854775805"));
        app.showTabs();
        QCOMPARE(drive(app.points()).collected(),
                 QStringLiteral("9223372036854775805/9223372036854775805"));
        const int alerts = app.device.alerts.count();
        app.scan(QStringLiteral("points"), 5);
        app.showTabs();
        // Both totals fail; the player is told once.
        QCOMPARE(app.device.alertTitles().mid(alerts), QStringList{"Unable to retrieve points."});
        QCOMPARE(drive(app.points()).collected(),
                 QStringLiteral("9223372036854775805/9223372036854775805"));
        QCOMPARE(drive(app.points()).pointsLines(),
                 (QStringList{"9223372036854775805 points", "5 points"}));
    }
};

QTEST_MAIN(TabRowsTest)
#include "tst_tabrows.moc"
