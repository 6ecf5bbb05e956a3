/*
 * Plays challenges through their screens as a player would and checks what ends up in the
 * database. The usual path is to store a challenge, open it from the list with openOnly(), answer
 * it by typing or picking, leave by submit or back, and read the row with storedAnswer(). The text
 * "null" in the ANSWER column means unanswered, so many checks turn on whether a screen wrote over
 * it. After a tap that saves or closes, settle() has to run before the result is checked. Other
 * tests cover the expired timer, failed writes, the description page and the on-screen keyboard.
 */
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "app/PreferenceKeys.h"
#include "app/TimePopUp.h"
#include "challenges/AnswerTextView.h"
#include "challenges/MultipleChoiceScreen.h"
#include "challenges/TriviaScreen.h"
#include "common/ChallengeShell.h"
#include "common/GoldenFile.h"
#include "common/ScreenDrivers.h"
#include "common/Screenshots.h"
#include "ui/ScrollIndicators.h"
#include "ui/WebView.h"

namespace {

// The ANSWER column of row `id`.
QString storedAnswer(const ChallengeShell& shell, qint64 id)
{
    // Opens the database file by its path with a connection of its own, so the check sees what was
    // really written and not what a screen still holds. The fallback text differs from every
    // answer the tests expect, so a missing row cannot pass for one.
    Database db(shell.store.databasePath());
    Statement select(db, "SELECT ANSWER FROM LARKWAY WHERE ID = ?");
    select.bindInt64(1, id);
    return select.step() == Step::Row ? select.columnText(0) : QStringLiteral("(no row)");
}

// Opens the only challenge of the list, as the player would.
template <typename Screen> Screen* openOnly(ChallengeShell& shell)
{
    // Row 0 is the newest row, which is why the store should hold just one listed challenge. The
    // tests take a new screen pointer from each call instead of keeping the earlier one.
    shell.showList();
    shell.tapRow(0);
    return shell.topAs<Screen>();
}

// Puts the hunt in its time-up state by writing the preference directly, so no test has to wait
// for a timer to run down.
void expireTimer(ChallengeShell& shell)
{
    shell.device.preferences.setString(Key::timerExpired, HuntState::expired);
    shell.device.preferences.synchronize();
}

} // namespace

class ChallengeScreensTest : public QObject {
    Q_OBJECT

private slots:
    void triviaAnswersAreStoredExactly_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("quotes") << "It's \"keys\", isn't it?";
        QTest::newRow("escaped quote") << "Don\\'t know";
        // Holds characters that mean something to a format string, to markup and to SQL; they must
        // come back from the column unchanged, with the table still there.
        QTest::newRow("format and markup") << "100% %@ <b>piano</b>; DROP TABLE LARKWAY;--";
        QTest::newRow("accents") << "Café crème";
    }
    void triviaAnswersAreStoredExactly()
    {
        QFETCH(QString, answer);
        ChallengeShell shell;
        const qint64 id = shell.addChallenge("trivia", "Riddle");
        auto* screen = openOnly<TriviaScreen>(shell);
        QVERIFY(screen);
        QVERIFY(drive(screen).shows("txtAnswer"));
        QVERIFY(drive(screen).shows("btnAnswer"));
        // Trivia offers the text box and submit button, an action only Mark Complete;
        // anActionTogglesAcrossSelections() checks the reverse on the same screen class.
        QVERIFY(!drive(screen).shows("btnMarkComplete"));

        drive(screen).typeAnswer(answer);
        drive(screen).tapSubmit();
        shell.settle();
        QCOMPARE(storedAnswer(shell, id), answer);
        QCOMPARE(shell.top(), shell.list());
        QCOMPARE(shell.list()->cellForRow(0).mark, "check.png");

        // Opened again, the stored answer is in the box.
        screen = openOnly<TriviaScreen>(shell);
        QCOMPARE(drive(screen).text("txtAnswer"), answer);
    }

    void anEmptyAnswerCountsAsAnswered()
    {
        ChallengeShell shell;
        const qint64 id = shell.addChallenge("trivia", "Riddle");
        auto* screen = openOnly<TriviaScreen>(shell);
        QVERIFY(drive(screen).text("txtAnswer").isEmpty()); // "null" is never shown
        drive(screen).tapSubmit();
        shell.settle();
        // Submitting an untouched box replaces "null" with an empty text, and that alone moves the
        // row to the complete filter. QString comparison treats null and empty strings as equal,
        // so this rules out "null" and "(no row)" but not an SQL NULL.
        QCOMPARE(storedAnswer(shell, id), QString(""));
        drive(shell.list()).tapComplete();
        QCOMPARE(shell.shownTexts(), QStringList{"Riddle"});
        QCOMPARE(shell.list()->cellForRow(0).mark, "check.png");
    }

    void backSavesATypedAnswerOnly()
    {
        ChallengeShell shell;
        const qint64 id = shell.addChallenge("trivia", "Riddle");
        auto* screen = openOnly<TriviaScreen>(shell);
        // Unlike submit, back with an empty box leaves the row at "null"; otherwise merely looking
        // at a riddle would mark it as answered.
        QTest::mouseClick(screen->findChild<QPushButton*>("btnBack"), Qt::LeftButton);
        shell.settle();
        QCOMPARE(shell.top(), shell.list());
        QCOMPARE(storedAnswer(shell, id), "null");

        screen = openOnly<TriviaScreen>(shell);
        drive(screen).txtAnswer()->setPlainText("A piano");
        QTest::mouseClick(screen->findChild<QPushButton*>("btnBack"), Qt::LeftButton);
        shell.settle();
        QCOMPARE(shell.top(), shell.list());
        QCOMPARE(storedAnswer(shell, id), "A piano");
    }

    void returnNeverBreaksALine()
    {
        ChallengeShell shell;
        shell.addChallenge("trivia", "Riddle");
        auto* screen = openOnly<TriviaScreen>(shell);
        AnswerTextView* box = drive(screen).txtAnswer();
        box->setFocus();
        QTest::keyClicks(box, "A pi");
        // Both keys end editing instead of adding a line. The box loses focus, so it needs
        // setFocus() before typing goes on, and the cursor is still at the end: "A pi" and "ano"
        // join to "A piano".
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClick(box, Qt::Key_Enter);
        QVERIFY(!box->hasFocus());
        box->setFocus();
        QTest::keyClicks(box, "ano");
        QCOMPARE(box->toPlainText(), "A piano");

        // Nor does a line break committed by an input method.
        drive(screen).typeAnswer("\n");
        QCOMPARE(box->toPlainText(), "A piano");

        // A pasted text with a line break is refused whole; one without goes in.
        for (const QString& pasted :
             {QString("one\ntwo"), QString("one\u2028two"), QString("one\rtwo")}) {
            // Covers three kinds of line break: newline, the Unicode line separator and carriage
            // return. The text must stay as it was, without even the part before the break.
            QGuiApplication::clipboard()->setText(pasted);
            box->setFocus();
            box->paste();
            QCOMPARE(box->toPlainText(), "A piano");
        }
        QGuiApplication::clipboard()->setText(" forte");
        box->setFocus();
        box->moveCursor(QTextCursor::End);
        box->paste();
        QCOMPARE(box->toPlainText(), "A piano forte");
    }

    void theDescriptionShowsPlainApostrophes()
    {
        ChallengeShell shell;
        shell.addChallenge("trivia", "Oak",
                           "Find the <b>old oak</b> that\\'s 100% hollow &amp; snap it. Don\\'t "
                           "climb %@ it!");
        // The stored text has \' for an apostrophe, and also a percent sign, %@, an entity and
        // tags, so the golden page pins down how each of them reaches the view.
        auto* screen = openOnly<TriviaScreen>(shell);
        const QString diff = goldenDiff(QStringLiteral("challenge_description_page.html"),
                                        drive(screen).descriptionView()->loadedHTML().toUtf8());
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        // With no base URL, a relative address in a description has nothing to resolve against.
        QVERIFY(drive(screen).descriptionView()->loadedBaseUrl().isEmpty());
        QVERIFY(drive(screen).descriptionView()->transparentBackground());
        QVERIFY(!drive(screen).descriptionView()->isOpaque());
        QVERIFY(drive(screen).descriptionView()->clipsToBounds());
    }

    void aHostileDescriptionOpensNothingOfTheDevice()
    {
        ChallengeShell shell;
        QList<QUrl> opened;
        // Replaces the hook that opens addresses with one that records them, so the test sees
        // which links would leave the app.
        shell.device.platform.openURL = [&opened](const QUrl& url) { opened << url; };
        shell.addChallenge("trivia", "Oak",
                           "<img src='file:///dev/zero'><b>Find</b> the oak. <a "
                           "href='file:///etc/passwd'>more</a> <a href='https://larkway.example/'>"
                           "web</a>");
        auto* screen = openOnly<TriviaScreen>(shell);
        // Painting makes the view ask for its pictures, so the file address in the img tag is
        // really put to the test.
        screen->grab(); // drawn, pictures and all
        const QString page = drive(screen).descriptionView()->loadedHTML();
        // Stands for a tap on the file link: the loaded page must stay the same, and "root:",
        // which a passwd file contains, must not appear in the text. The https link below is
        // passed on, and it is the only one recorded.
        drive(screen).descriptionView()->linkClicked(QUrl(QStringLiteral("file:///etc/passwd")));
        QCOMPARE(drive(screen).descriptionView()->loadedHTML(), page);
        QVERIFY(!drive(screen).descriptionView()->toPlainText().contains(QStringLiteral("root:")));
        drive(screen).descriptionView()->linkClicked(
            QUrl(QStringLiteral("https://larkway.example/")));
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://larkway.example/"))});
    }

    // The screen fills its page before it shows, so the page curl pictures it; showing it then
    // lays out nothing again.
    void thePageIsLaidOutOncePerOpening()
    {
        ChallengeShell shell;
        shell.addChallenge("trivia", "Oak", "<b>Find</b> the oak.");
        auto* screen = openOnly<TriviaScreen>(shell);
        QVERIFY(screen->isVisible());
        // The spy starts after the screen has opened, so the first filling is not counted. Any
        // signal from here on would mean that hiding and showing set the page again.
        QSignalSpy loads(drive(screen).descriptionView()->document(),
                         &QTextDocument::contentsChanged);
        screen->hide();
        screen->show(); // appears again, as when a screen above it closes
        QCOMPARE(loads.count(), 0);
        QVERIFY(drive(screen).descriptionView()->toPlainText().contains(
            QStringLiteral("Find the oak.")));
    }

    // Mark Complete toggles what the row held when it was selected; back never toggles.
    void anActionTogglesAcrossSelections()
    {
        ChallengeShell shell;
        const qint64 id = shell.addChallenge("action", "Sing");
        auto* screen = openOnly<TriviaScreen>(shell);
        QVERIFY(drive(screen).shows("btnMarkComplete"));
        QVERIFY(!drive(screen).shows("txtAnswer"));
        drive(screen).tapMarkComplete();
        shell.settle();
        QCOMPARE(storedAnswer(shell, id), "done");

        screen = openOnly<TriviaScreen>(shell);
        // Selecting the row handed its stored "done" to this preference. The screen toggles from
        // that value, so the third opening below turns "done" back into "null".
        QCOMPARE(shell.device.preferences.string(Key::actionAnswer), "done");
        QTest::mouseClick(screen->findChild<QPushButton*>("btnBack"), Qt::LeftButton);
        shell.settle();
        QCOMPARE(storedAnswer(shell, id), "done");

        screen = openOnly<TriviaScreen>(shell);
        drive(screen).tapMarkComplete();
        shell.settle();
        QCOMPARE(storedAnswer(shell, id), "null");
        QCOMPARE(shell.list()->cellForRow(0).mark, "uncheck.png");
    }

    void timeUpStoresNothing_data()
    {
        QTest::addColumn<QString>("category");
        QTest::newRow("trivia") << "trivia";
        QTest::newRow("action") << "action";
        QTest::newRow("multi") << "multi";
    }
    void timeUpStoresNothing()
    {
        QFETCH(QString, category);
        ChallengeShell shell;
        const qint64 id = shell.addChallenge(category, "Late", "Too late.", 7);
        // Gives the multi case a choice to pick: the 7 matches the number the challenge was stored
        // with. The other two categories do not use it.
        shell.store.saveAnswerData(1, 7, "Red");
        // The time is up before the screen opens, yet the challenge still opens; only storing is
        // refused.
        expireTimer(shell);
        shell.showList();
        shell.tapRow(0);
        QWidget* screen = shell.top();
        QVERIFY(screen != shell.list());

        if (auto* text = qobject_cast<TriviaScreen*>(screen)) {
            drive(text).txtAnswer()->setPlainText("Late answer");
            // Trivia and action share this class, and calling saveAnswer() directly takes both
            // through the same path, whichever button their layout shows.
            text->saveAnswer();
        } else {
            auto* multi = qobject_cast<MultipleChoiceScreen*>(screen);
            multi->rowTapped(0);
            drive(multi).tapSubmit();
        }
        shell.settle();
        // The pop-up appears over the screen, which stays open with the unsaved answer still in
        // it.
        QVERIFY(drive(shell.delegate).timePopUp());
        QCOMPARE(shell.top(), screen);
        QCOMPARE(storedAnswer(shell, id), "null");

        // Back would normally save the typed text or the picked row. With the time up it only
        // closes, and it raises no alert either.
        QTest::mouseClick(screen->findChild<QPushButton*>("btnBack"), Qt::LeftButton);
        shell.settle();
        QCOMPARE(shell.top(), shell.list());
        QCOMPARE(storedAnswer(shell, id), "null");
        QCOMPARE(shell.device.alerts.count(), 0);
    }

    // A write that does not reach the database is never passed off as saved.
    void aFailedSaveSaysSo_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("unopenable"); // else: the table is gone
        QTest::newRow("trivia, no table") << "trivia" << false;
        QTest::newRow("trivia, no database") << "trivia" << true;
        QTest::newRow("multi, no table") << "multi" << false;
        QTest::newRow("multi, no database") << "multi" << true;
    }
    void aFailedSaveSaysSo()
    {
        QFETCH(QString, category);
        QFETCH(bool, unopenable);
        ChallengeShell shell;
        shell.addChallenge(category, "Riddle", "Guess.", 3);
        shell.store.saveAnswerData(1, 3, "Red");
        // The screen is opened while the store still works, so the damage below hits the save and
        // not the loading of the challenge.
        shell.showList();
        shell.tapRow(0);
        QWidget* screen = shell.top();
        if (unopenable) {
            QVERIFY(QFile::remove(shell.store.databasePath()));
            // A directory at the database's path cannot be opened as a file, so this case fails on
            // opening, while the dropped table fails on the statement.
            QVERIFY(QDir().mkdir(shell.store.databasePath()));
        } else {
            shell.store.dropQuestTable();
        }
        if (auto* text = qobject_cast<TriviaScreen*>(screen)) {
            drive(text).txtAnswer()->setPlainText("A piano");
            drive(text).tapSubmit();
        } else {
            auto* multi = qobject_cast<MultipleChoiceScreen*>(screen);
            multi->rowTapped(0);
            drive(multi).tapSubmit();
        }
        shell.settle();
        QCOMPARE(shell.device.alertTitles(), QStringList{"Uh Oh!"});
        QCOMPARE(shell.device.alerts.last()->message, "Unable to save answer. Please try again.");
        // The screen closes even though the save failed; the alert is what tells the player that
        // the answer is lost.
        QCOMPARE(shell.top(), shell.list());
    }

    void choicesAreListedInFeedOrder()
    {
        ChallengeShell shell;
        const qint64 id = shell.addChallenge("multi", "Year", "Which year?", 12);
        shell.store.saveAnswerData(1, 12, "1954");
        // Its number, 99, is not this challenge's 12, so the choice must not be listed, though it
        // was stored between two that are.
        shell.store.saveAnswerData(2, 99, "Another challenge's");
        shell.store.saveAnswerData(3, 12, "1887");
        shell.store.saveAnswerData(4, 12, "<b>1912</b> isn\\'t it");
        auto* screen = openOnly<MultipleChoiceScreen>(shell);
        QVERIFY(screen);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(*screen->answers(), (QStringList{"1954", "1887", "<b>1912</b> isn\\'t it"}));
        QCOMPARE(drive(screen).tblAnswers()->model()->rowCount(), 3);
        QVERIFY(drive(screen).shows("btnAnswer"));
        // The stored answer is still "null", which matches no choice, so nothing may be checked
        // yet.
        for (int row = 0; row < 3; ++row)
            QVERIFY(!screen->cellForRow(row).checked);
        // Shown with a plain apostrophe and as markup; stored and compared as the feed holds it.
        QCOMPARE(screen->cellForRow(2).html, "<b>1912</b> isn't it");
        QCOMPARE(screen->cellForRow(2).separator, true);
        QCOMPARE(screen->cellForRow(0).separator, false);

        // Nothing picked: the button asks for a pick and the screen stays.
        drive(screen).tapSubmit();
        shell.settle();
        QCOMPARE(shell.device.alertTitles(), QStringList{"No answer"});
        QCOMPARE(shell.device.alerts.last()->message, "Please choose an answer first");
        QCOMPARE(shell.top(), screen);

        QListView* table = drive(screen).tblAnswers();
        // The click goes to the viewport because that is the widget of a list view that receives
        // mouse events; visualRect() uses its coordinates too.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->model()->index(2, 0)).center());
        QVERIFY(screen->cellForRow(2).checked);
        QCOMPARE(table->visualRect(table->model()->index(1, 0)).height(), 42);
        drive(screen).tapSubmit();
        shell.settle();
        QCOMPARE(storedAnswer(shell, id), "<b>1912</b> isn\\'t it");

        // Opened again: the check mark is on the stored answer, and back stores it unchanged.
        screen = openOnly<MultipleChoiceScreen>(shell);
        QVERIFY(screen->cellForRow(2).checked);
        QVERIFY(!screen->cellForRow(0).checked);
        // Clears the row behind the open screen. Finding the answer there again afterwards proves
        // that back wrote it, rather than the earlier value having simply stayed.
        shell.setAnswer(id, "null");
        QTest::mouseClick(screen->findChild<QPushButton*>("btnBack"), Qt::LeftButton);
        shell.settle();
        QCOMPARE(storedAnswer(shell, id), "<b>1912</b> isn\\'t it");
    }

    // Appearing, the answers show a moment of their scroll indicator when they do not all fit.
    void manyChoicesFlashTheirIndicatorOnAppearing()
    {
        ChallengeShell shell;
        shell.addChallenge("multi", "Year", "Which year?", 12);
        for (int i = 1; i <= 20; ++i)
            shell.store.saveAnswerData(i, 12, QString::number(1900 + i));
        auto* screen = openOnly<MultipleChoiceScreen>(shell);
        QVERIFY(screen);
        shell.settle();
        QVERIFY(ScrollIndicators::isFlashing(drive(screen).tblAnswers()));
        // Moves the shell's queue on by hand, so the indicator's time runs out without a real
        // wait.
        shell.device.queue.advance(ScrollIndicators::flashSeconds);
        QVERIFY(!ScrollIndicators::isFlashing(drive(screen).tblAnswers()));
    }

    void aChallengeWithoutChoicesOffersNoData()
    {
        ChallengeShell shell;
        const qint64 id = shell.addChallenge("multi", "Bare", "No choices.", 5);
        auto* screen = openOnly<MultipleChoiceScreen>(shell);
        QCOMPARE(*screen->answers(), QStringList{"No data available"});
        QTest::mouseClick(screen->findChild<QPushButton*>("btnBack"), Qt::LeftButton);
        shell.settle();
        QCOMPARE(storedAnswer(shell, id), "null"); // nothing picked: back only closes

        screen = openOnly<MultipleChoiceScreen>(shell);
        // The placeholder text can be picked like any choice, and back then stores it as the
        // answer.
        screen->rowTapped(0);
        QTest::mouseClick(screen->findChild<QPushButton*>("btnBack"), Qt::LeftButton);
        shell.settle();
        QCOMPARE(storedAnswer(shell, id), "No data available");
    }

    // The answer box stays clear of an on-screen keyboard; a desktop keyboard moves nothing.
    void theKeyboardLiftsTheAnswerBox()
    {
        ChallengeShell shell;
        shell.addChallenge("trivia", "Riddle");
        auto* screen = openOnly<TriviaScreen>(shell);
        const QPoint place = screen->pos();
        drive(screen).txtAnswer()->setFocus();
        QTest::keyClicks(drive(screen).txtAnswer(), "x");
        QCOMPARE(screen->pos(), place);
        QCOMPARE(screen->animatedDistance(), 0);
        // Focus has to be given up here, or the setFocus() after the keyboard is shown would
        // change nothing and no lift would start.
        drive(screen).txtAnswer()->clearFocus();

        shell.device.keyboard.setShown(true);
        drive(screen).txtAnswer()->setFocus();
        QVERIFY(screen->animatedDistance() > 0);
        // The screen slides to its place, so the position is polled until it arrives;
        // animatedDistance() already holds the full distance.
        QTRY_COMPARE(screen->pos(), place - QPoint(0, screen->animatedDistance()));
        QTest::keyClick(drive(screen).txtAnswer(), Qt::Key_Return); // ends editing
        QTRY_COMPARE(screen->pos(), place);
        QCOMPARE(drive(screen).text("txtAnswer"), "x");
    }

    // Lifted for the keyboard, the answer box sits just above it and the question stays on
    // screen, in both layouts.
    void theLiftKeepsTheQuestionInView_data()
    {
        QTest::addColumn<int>("height");
        QTest::newRow("480 points") << 480;
        QTest::newRow("568 points") << 568;
    }
    void theLiftKeepsTheQuestionInView()
    {
        QFETCH(int, height);
        ChallengeShell shell(height);
        shell.addChallenge("trivia", "Riddle", "What has keys but cannot open locks?");
        auto* screen = openOnly<TriviaScreen>(shell);
        QWidget* window = shell.delegate->window();
        auto* answer = screen->findChild<QPlainTextEdit*>("txtAnswer");
        auto* question = screen->findChild<WebView*>("descriptionView");
        QVERIFY(answer && question && question->isVisible());
        // The top edge of a keyboard 216 high: 480 - 216 = 264 in the short window and 568 - 216 =
        // 352 in the tall one.
        const int keyboardTop = window->height() - 216;
        // Before the lift the box reaches below the keyboard's top edge; without this the test
        // could pass with no need to move anything.
        QVERIFY(answer->mapTo(window, QPoint(0, answer->height())).y() > keyboardTop);

        const QPoint place = screen->pos();
        shell.device.keyboard.setShown(true);
        answer->setFocus();
        QVERIFY(screen->animatedDistance() > 0);
        QTRY_COMPARE(screen->pos(), place - QPoint(0, screen->animatedDistance()));
        const int answerBottom = answer->mapTo(window, QPoint(0, answer->height())).y();
        QVERIFY2(answerBottom <= keyboardTop, qPrintable(QString::number(answerBottom)));
        // Bounds the lift from the other side: in the 480 window the box must end between 248 and
        // 264, so the screen is not pushed up further than needed.
        QVERIFY2(answerBottom >= keyboardTop - 16, qPrintable(QString::number(answerBottom)));
        // The top of the question must not have been pushed above the window's edge by the lift.
        QVERIFY(question->mapTo(window, QPoint()).y() >= 0);
        saveScreenshot(window, QStringLiteral("trivia-keyboard-%1").arg(height));
    }
};

QTEST_MAIN(ChallengeScreensTest)
#include "tst_challengescreens.moc"
