/*
 * Checks the challenge list: which rows each filter shows and in what order, how a row is drawn,
 * and what a tap on it opens and writes to the preferences. Each test slot builds its own
 * ChallengeShell, so row ids start at 1 again and no rows carry over from another test. A test
 * fills the store, calls showList(), then reads cells through shell.list() and works the view and
 * buttons through drive(). The store has to be filled before showList() or a filter tap, because
 * that is when the list takes in its rows. Row 0 is the row stored last.
 */
#include <QListView>
#include <QPushButton>
#include <QtTest>

#include "app/PreferenceKeys.h"
#include "challenges/MultipleChoiceScreen.h"
#include "challenges/TriviaScreen.h"
#include "common/ChallengeShell.h"
#include "common/GoldenFile.h"

namespace {

const QString check = QStringLiteral("check.png");
const QString uncheck = QStringLiteral("uncheck.png");
const QString info = QStringLiteral("info.png");

// One row of every kind the list has to sort out, oldest first.
struct MixedHunt {
    // Rows get their ids in the order of these calls, and filterButtonsStoreTheirOption() relies
    // on them: the riddle is 1, the next three challenges are 2 to 4, and the photo is 9 because
    // the points, prize, inst and rule rows take 5 to 8. Moving or inserting a call means changing
    // the ids there.
    explicit MixedHunt(ChallengeShell& shell)
    {
        shell.addChallenge("trivia", "Unanswered riddle");
        shell.setAnswer(shell.addChallenge("action", "Done action"), "done");
        // The capitals set filter and mark apart: the filter takes this answer for null and lists
        // the row as incomplete, while the exact comparison still gives it the check mark.
        shell.setAnswer(shell.addChallenge("multi", "Capital null"), "NULL");
        shell.setAnswer(shell.addChallenge("trivia", "Empty answer"), "");
        // These three rows lie in the store beside the challenges but are in no expected list, so
        // every filter has to leave them out.
        shell.store.savePointsData("points|a|5|5|1", "points", 5, 1, "Scan");
        shell.store.savePrizeData("prize|x|Acorn|2", "prize", "Acorn", 2, "Scan");
        shell.store.saveChallengeData("inst|Read me", "inst", 0, "null", "Read me", 3, "Download");
        shell.addRule("Walk, never run.");
        shell.setAnswer(shell.addChallenge("photo", "Photo taken"), "17");
    }
};

} // namespace

class ChallengeListTest : public QObject {
    Q_OBJECT

private slots:
    // The filters test ANSWER with LIKE, which ignores case; the marks compare exactly.
    void filtersListNewestFirst_data()
    {
        QTest::addColumn<QString>("option"); // empty: nothing stored
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("marks");

        QTest::newRow("nothing stored")
            << QString() << QStringList{"Photo taken",  "Walk, never run.", "Empty answer",
                                        "Capital null", "Done action",      "Unanswered riddle"}
            << QStringList{check, info, check, check, check, uncheck};
        QTest::newRow("all") << "all"
                             << QStringList{"Photo taken",  "Walk, never run.", "Empty answer",
                                            "Capital null", "Done action",      "Unanswered riddle"}
                             << QStringList{check, info, check, check, check, uncheck};
        // An empty answer counts as complete, since only null stands for unanswered. The rule is
        // left out here and listed under incomplete instead.
        QTest::newRow("complete") << "complete"
                                  << QStringList{"Photo taken", "Empty answer", "Done action"}
                                  << QStringList{check, check, check};
        QTest::newRow("incomplete")
            << "incomplete" << QStringList{"Walk, never run.", "Capital null", "Unanswered riddle"}
            << QStringList{info, check, uncheck};
        // An option the list does not know gives the same rows as "all", not an empty list.
        QTest::newRow("unknown option")
            << "everything" << QStringList{"Photo taken",  "Walk, never run.", "Empty answer",
                                           "Capital null", "Done action",      "Unanswered riddle"}
            << QStringList{check, info, check, check, check, uncheck};
    }
    void filtersListNewestFirst()
    {
        QFETCH(QString, option);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, marks);

        ChallengeShell shell;
        MixedHunt hunt(shell);
        // The empty option writes nothing, so that case runs with the key absent rather than
        // holding an empty string.
        if (!option.isEmpty())
            setViewOption(shell.device.preferences, option);
        shell.showList();

        QCOMPARE(shell.shownTexts(), texts);
        QStringList shownMarks;
        for (int row = 0; row < texts.size(); ++row)
            shownMarks << shell.list()->cellForRow(row).mark;
        QCOMPARE(shownMarks, marks);
        QCOMPARE(drive(shell.list()).rowCount(), texts.size());
    }

    void filterButtonsStoreTheirOption()
    {
        ChallengeShell shell;
        MixedHunt hunt(shell);
        shell.showList();
        ChallengeListScreen* list = shell.list();

        drive(list).tapIncomplete();
        // Read from reopened preferences, so the tap must have stored the option and not only
        // changed what the list shows.
        QCOMPARE(shell.device.reopenPreferences().string(Key::viewOption), "incomplete");
        QCOMPARE(shell.shownTexts().size(), 3);
        drive(list).tapComplete();
        QCOMPARE(shell.device.reopenPreferences().string(Key::viewOption), "complete");
        QCOMPARE(shell.shownTexts(), (QStringList{"Photo taken", "Empty answer", "Done action"}));
        QCOMPARE(drive(list).rowCount(), 3);

        // Nothing qualifies under this filter.
        shell.setAnswer(1, "done");
        // This leaves row 1 as the only answered challenge: 2, 3, 4 and 9 are the others, and the
        // rule at 8 never shows under the complete filter.
        for (qint64 id : {2, 3, 4, 9})
            shell.setAnswer(id, "null");
        drive(list).tapAll();
        drive(list).tapComplete();
        QCOMPARE(shell.shownTexts(), QStringList{"Unanswered riddle"});
        shell.setAnswer(1, "null");
        // The complete filter is already chosen, so this second tap shows that choosing it again
        // reads the store anew: the riddle just set to null goes and the noResults text takes its
        // place.
        drive(list).tapComplete();
        QCOMPARE(shell.shownTexts(), QStringList{ChallengeListScreen::noResults});
    }

    void cellsShowCategoryStateAndSeparators()
    {
        ChallengeShell shell;
        // Stored oldest first, so the expected icons below run backwards: the rule on row 0, the
        // check-in on row 1, then multi down to action on row 7.
        for (const char* category : {"action", "trivia", "photo", "actpic", "draw", "multi"})
            shell.addChallenge(category, category);
        shell.addChallenge("chkin", "chkin", "Here.", 4, "chkin|x|5|5|chkin|Here.|51.5|-0.12|x");
        shell.addRule("Stay together.");
        shell.showList();

        const QStringList icons = {QString(),      "checkin.png",   "multiple_choice.png",
                                   "draw.png",     "bringback.png", "photo.png",
                                   "question.png", "action.png"};
        for (int row = 0; row < icons.size(); ++row) {
            const ChallengeCell cell = shell.list()->cellForRow(row);
            QCOMPARE(cell.icon, icons[row]);
            QCOMPARE(cell.separator, row > 0);
            QCOMPARE(cell.yellow, row == 0);
            // Check-ins carry their coordinates too; every other row has seven positions.
            QCOMPARE(shell.list()->challenges()[row].size(), row == 1 ? 9 : 7);
        }
        QCOMPARE(shell.list()->challenges()[0][RowField::answer], "N/A");
        // A rule shows its description, and its height follows the description.
        const ChallengeCell rule = shell.list()->cellForRow(0);
        QVERIFY(rule.html.contains("<body>Stay together.</body>"));
        QCOMPARE(rule.mark, info);

        // A text that fits the screen's width but not the row's page gets the page's two lines.
        ChallengeShell wrapping;
        // The newest row is on top, so the long text is row 0 and this short one row 1.
        wrapping.addChallenge("trivia", "Short");
        wrapping.addChallenge("trivia", "Stay inside the park and walk, never run.");
        wrapping.showList();
        QVERIFY(wrapping.list()->rowHeight(0) >= wrapping.list()->rowHeight(1) + 15);

        ChallengeShell longer;
        longer.addRule("Stay together. " + QString("Never leave a team mate behind. ").repeated(6));
        longer.showList();
        QVERIFY(longer.list()->rowHeight(0) > shell.list()->rowHeight(0) + 40);
        QListView* longerView = drive(longer.list()).tableView();
        // The view has to lay the row out at the height rowHeight() gives, or the long rule would
        // be cut off or leave a gap.
        QCOMPARE(longerView->visualRect(longerView->model()->index(0, 0)).height(),
                 longer.list()->rowHeight(0));
    }

    // The row's text goes into the page as stored: no \' replacement, markup kept.
    void aRowIsTheDescriptionPageOfItsTitle()
    {
        ChallengeShell shell;
        shell.addChallenge("trivia", "Who\\'s <i>the</i> 100% \"oldest\" %@ oak?");
        shell.showList();
        // goldenDiff() returns an empty text when the page matches the stored one; otherwise its
        // text becomes the failure message.
        const QString diff = goldenDiff(QStringLiteral("challenge_row.html"),
                                        shell.list()->cellForRow(0).html.toUtf8());
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    void placeholderRowsLeadNowhere()
    {
        ChallengeShell shell;
        shell.showList();
        QCOMPARE(shell.shownTexts(), QStringList{ChallengeListScreen::noResults});

        // A store without the table gets a different text from one whose table has no rows, so the
        // two states stay distinct.
        shell.store.dropQuestTable();
        shell.showList();
        QCOMPARE(shell.shownTexts(), QStringList{ChallengeListScreen::noQuestData});
        const ChallengeRow row = shell.list()->challenges().first();
        // A placeholder has five positions where a challenge has at least seven, so code that
        // reads the later positions must first know which kind of row it holds.
        QCOMPARE(row.size(), 5);
        const ChallengeCell cell = shell.list()->cellForRow(0);
        QVERIFY(cell.icon.isEmpty());
        QVERIFY(cell.mark.isEmpty());

        shell.device.preferences.setString(Key::chlgID, "old");
        shell.device.sounds.played.clear();
        shell.tapRow(0);
        QCOMPARE(shell.top(), shell.list());
        QCOMPARE(shell.device.preferences.string(Key::chlgID), "old");
        QVERIFY(shell.device.sounds.played.isEmpty());
    }

    void aRuleRowIsNotOpened()
    {
        ChallengeShell shell;
        shell.addRule("Walk.");
        shell.showList();
        shell.tapRow(0);
        QCOMPARE(shell.top(), shell.list());
        QVERIFY(!shell.device.preferences.string(Key::chlgDesc));
    }

    // Each category opens its own screen; keys a category does not write keep their old value.
    void selectingHandsTheChallengeOver_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("code"); // empty: a plain seven-field code
        QTest::addColumn<QString>("screenClass");
        QTest::addColumn<QStringList>("written"); // key=value, the rest keep "old"

        // Written for every category. The description keeps its backslash; chlgID is the row's id,
        // 1 in a new store, while codeID is the 42 passed to addChallenge().
        const QStringList common = {"chlgTitle=Task", "chlgDesc=It\\'s here", "chlgID=1",
                                    "chlgPts=5", "codeID=42"};
        QTest::newRow("trivia") << "trivia"
                                << ""
                                << "TriviaScreen" << QStringList{"chlgCategory=trivia"} + common;
        QTest::newRow("action") << "action"
                                << ""
                                << "TriviaScreen"
                                << QStringList{"chlgCategory=action"} + common +
                                       QStringList{"actionAnswer=null"};
        QTest::newRow("multi") << "multi"
                               << ""
                               << "MultipleChoiceScreen"
                               << QStringList{"chlgCategory=multi"} + common;
        // From this case on chlgCategory is not among the written keys, so it must still read
        // "old" after the tap.
        QTest::newRow("photo") << "photo"
                               << ""
                               << "PhotoScreen" << common;
        QTest::newRow("actpic") << "actpic"
                                << ""
                                << "PhotoScreen" << common;
        QTest::newRow("draw") << "draw"
                              << ""
                              << "DrawingScreen" << common;
        QTest::newRow("chkin") << "chkin"
                               << "chkin|x|5|5|Task|It\\'s here|51.5074|-0.1278|x|y"
                               << "CheckInScreen"
                               << common + QStringList{"chlgLat=51.5074", "chlgLong=-0.1278"};
        // The code ends with its seventh field, so there is a latitude but no longitude. Both keys
        // are then written empty: half a position is not kept, and neither key stays at "old".
        QTest::newRow("chkin, short code")
            << "chkin"
            << "chkin|x|5|5|Task|It\\'s here|51.5074"
            << "CheckInScreen" << common + QStringList{"chlgLat=", "chlgLong="};
    }
    void selectingHandsTheChallengeOver()
    {
        QFETCH(QString, category);
        QFETCH(QString, code);
        QFETCH(QString, screenClass);
        QFETCH(QStringList, written);

        ChallengeShell shell;
        shell.addChallenge(category, "Task", "It\\'s here", 42, code);
        const QStringList keys = {"chlgCategory", "chlgTitle",    "chlgDesc", "chlgID",  "chlgPts",
                                  "codeID",       "actionAnswer", "chlgLat",  "chlgLong"};
        // Presetting each key makes one that was left alone ("old") differ from one that was
        // written empty.
        for (const QString& key : keys)
            shell.device.preferences.setString(key, "old");
        shell.showList();
        shell.device.sounds.played.clear();
        shell.tapRow(0);

        QCOMPARE(shell.top()->metaObject()->className(), screenClass);
        QCOMPARE(shell.device.sounds.played, QStringList{"pageflip.mp3"});
        const Preferences stored = shell.device.reopenPreferences();
        // Splits each pair at its first =: "chlgLat=51.5074" expects 51.5074, "chlgLat=" expects
        // an empty string, and a key with no pair expects "old".
        for (const QString& key : keys) {
            QString expected = QStringLiteral("old");
            for (const QString& pair : written)
                if (pair.section('=', 0, 0) == key)
                    expected = pair.section('=', 1);
            QCOMPARE(stored.string(key).value_or("(none)"), expected);
        }

        // And back again to the list, which is rebuilt on the way.
        QPushButton* back = shell.top()->findChild<QPushButton*>("btnBack");
        QVERIFY(back);
        QTest::mouseClick(back, Qt::LeftButton);
        shell.settle();
        QCOMPARE(shell.top(), shell.list());
        QCOMPARE(shell.device.sounds.played.last(), "pageflipback.mp3");
    }

    // A hunt can unlock hundreds of challenges: the rows are painted, never a widget each.
    void rowsAreNotWidgets()
    {
        ChallengeShell shell;
        // The baseline is a list showing only its placeholder row; 500 challenges must not add a
        // single widget to it.
        shell.showList();
        const auto widgetsBefore = drive(shell.list()).tableView()->findChildren<QWidget*>().size();
        for (int i = 0; i < 500; ++i)
            shell.addChallenge("trivia", QStringLiteral("Challenge %1").arg(i));
        shell.showList();
        QCOMPARE(drive(shell.list()).rowCount(), 500);
        QListView* view = drive(shell.list()).tableView();
        view->scrollToBottom();
        // Grabbing paints the visible rows, so widgets created during painting would be counted as
        // well.
        view->viewport()->grab();
        QCOMPARE(view->findChildren<QWidget*>().size(), widgetsBefore);
        // One of the rows 481 to 499 must lie five pixels above the bottom edge. If no row were
        // there, row() would be -1 and the check would fail.
        QCOMPARE(view->indexAt(QPoint(10, view->viewport()->height() - 5)).row() > 480, true);
    }

    void theLogoOpensTheProductSite()
    {
        ChallengeShell shell;
        shell.showList();
        drive(shell.list()).tapLogo();
        QCOMPARE(shell.opened, QList<QUrl>{shell.device.settings.productSite});
    }
};

// Supplies main(), which runs the private slots and calls a slot once per row of its _data
// partner. The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(ChallengeListTest)
#include "common/ScreenDrivers.h"
#include "tst_challengelist.moc"
