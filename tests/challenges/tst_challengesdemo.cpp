/*
 * Plays the demo event end to end through the real app: a local quest server feeds a
 * ChallengeShell, which scans the quest code and names the team, and the test then works the
 * challenge list as a player would. Everything happens in one slot, and the steps depend on each
 * other, since each answer changes what the list shows next. Checks read the quest store first and
 * after that the visible rows, their marks and the screen on top.
 */
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QtTest>

#include "app/PreferenceKeys.h"
#include "challenges/AnswerTextView.h"
#include "challenges/MultipleChoiceScreen.h"
#include "challenges/TriviaScreen.h"
#include "common/ChallengeShell.h"
#include "common/CodeImages.h"
#include "common/QuestRows.h"
#include "common/QuestServerProcess.h"
#include "common/ScreenDrivers.h"
#include "common/Screenshots.h"
#include "scan/ReaderScreen.h"
#include "scan/ScannerControl.h"

class ChallengesDemoTest : public QObject {
    Q_OBJECT

private slots:
    // The demo event `make run` serves: its quest code, the list of its challenges, and a trivia
    // answer that moves its challenge under "complete".
    void theDemoHuntIsPlayedFromTheList()
    {
        // Declared before the shell, so it is destroyed after it and the app never outlives the
        // server it was pointed at.
        QuestServerProcess server(demoFolder);
        QVERIFY2(server.start(), qPrintable(server.error()));
        ChallengeShell shell;
        QVERIFY(shell.startDemoHunt(server));

        // Every kind of challenge is in the demo.
        QSet<QString> categories;
        for (const QStringList& row : questRows(shell.store.databasePath()))
            categories << row[1];
        // Only presence is checked, so further categories in the demo would not fail here. The
        // message names the one that is missing.
        for (const char* category :
             {"trivia", "multi", "action", "actpic", "photo", "draw", "chkin", "rule", "prize"})
            QVERIFY2(categories.contains(category), category);

        shell.showList();
        QCOMPARE(shell.shownTexts(),
                 (QStringList{"Tree Count", "Bandstand", "Human Pyramid", "Sing Along",
                              "Park History", "Treasure Map", "Fountain Selfie", "Bridge Riddle",
                              "Stay inside the park and walk, never run."}));
        saveScreenshot(shell.delegate->window(), "challenges-all-568");

        // Looked up once, as row 7 of the nine above, and reused after the answer, because a
        // solved challenge keeps its place in the full list.
        const int riddle = int(shell.shownTexts().indexOf("Bridge Riddle"));
        shell.tapRow(riddle);
        auto* trivia = shell.topAs<TriviaScreen>();
        QVERIFY(trivia);
        drive(trivia).typeAnswer("A piano");
        saveScreenshot(shell.delegate->window(), "challenge-trivia-568");
        drive(trivia).tapSubmit();
        shell.settle();
        QCOMPARE(shell.top(), shell.list());
        QCOMPARE(shell.list()->cellForRow(riddle).mark, "check.png");

        drive(shell.list()).tapComplete();
        QCOMPARE(shell.shownTexts(), QStringList{"Bridge Riddle"});
        QCOMPARE(shell.list()->cellForRow(0).mark, "check.png");
        saveScreenshot(shell.delegate->window(), "challenges-complete-568");

        drive(shell.list()).tapIncomplete();
        // Nine rows less the solved riddle; the rule still counts among them.
        QCOMPARE(shell.shownTexts().size(), 8);
        QVERIFY(!shell.shownTexts().contains("Bridge Riddle"));
        saveScreenshot(shell.delegate->window(), "challenges-incomplete-568");

        // The multiple-choice challenge, answered from the feed's choices.
        shell.tapRow(int(shell.shownTexts().indexOf("Park History")));
        auto* multi = shell.topAs<MultipleChoiceScreen>();
        QVERIFY(multi);
        QCOMPARE(*multi->answers(), (QStringList{"1887", "1912", "1954"}));
        QListView* choices = drive(multi).tblAnswers();
        // A list view takes its mouse events on the viewport, so the click goes there, at the
        // centre of row 0, "1887".
        QTest::mouseClick(choices->viewport(), Qt::LeftButton, {},
                          choices->visualRect(choices->model()->index(0, 0)).center());
        saveScreenshot(shell.delegate->window(), "challenge-multi-568");
        drive(multi).tapSubmit();
        shell.settle();
        QCOMPARE(shell.top(), shell.list());
        // The incomplete filter is still chosen, so the solved challenge has to drop out of the
        // list.
        QVERIFY(!shell.shownTexts().contains("Park History"));
        QCOMPARE(shell.device.alerts.count(), 0);
    }
};

QTEST_MAIN(ChallengesDemoTest)
#include "tst_challengesdemo.moc"
