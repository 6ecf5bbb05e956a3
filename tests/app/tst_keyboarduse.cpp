#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "app/PreferenceKeys.h"
#include "challenges/TriviaScreen.h"
#include "common/ChallengeShell.h"
#include "common/CodeImages.h"
#include "common/QuestRows.h"
#include "common/Screenshots.h"
#include "ui/KeyboardNavigation.h"
#include "ui/TabBarController.h"

// A hunt played with the keys alone: every key goes in through the window, as the keyboard's
// do, and nothing is clicked or called on a screen.
namespace {

QWidget* focused()
{
    return QApplication::focusWidget();
}

void press(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(window->windowHandle(), Qt::Key(key), modifiers);
}

void type(QWidget* window, const QString& text)
{
    for (const QChar c : text)
        QTest::keyClick(window->windowHandle(), c.toLatin1());
}

// Presses Tab until `reached` holds for the focused widget; false after a whole round without.
template <typename Test> bool tabTo(QWidget* window, Test reached, int most = 40)
{
    for (int i = 0; i < most; ++i) {
        if (focused() && reached(focused()))
            return true;
        press(window, Qt::Key_Tab);
    }
    return focused() && reached(focused());
}

bool tabToWidget(QWidget* window, const QWidget* target)
{
    return target && tabTo(window, [target](QWidget* w) { return w == target; });
}

bool tabToText(QWidget* window, const QString& text)
{
    return tabTo(window, [text](QWidget* w) {
        auto* button = qobject_cast<QAbstractButton*>(w);
        return button && button->text().compare(text, Qt::CaseInsensitive) == 0;
    });
}

// The ring the window draws around the focused control, when it shows.
QWidget* ring(QWidget* window)
{
    auto* mark = window->findChild<QWidget*>("focusRing", Qt::FindDirectChildrenOnly);
    return mark && mark->isVisible() ? mark : nullptr;
}

QString answerOf(const QString& database, const QString& title)
{
    for (const QStringList& row : questRows(database))
        if (row.value(3) == title)
            return row.value(5);
    return QStringLiteral("(no row)");
}

} // namespace

class KeyboardUseTest : public QObject {
    Q_OBJECT

private slots:
    void aHuntIsPlayedWithTheKeysAlone()
    {
        QuestServerProcess server(demoFolder);
        QVERIFY2(server.start(), qPrintable(server.error()));
        ChallengeShell shell;
        shell.device.settings.questServerBase = server.baseUrl();
        shell.device.settings.reachabilityHost = server.baseUrl();
        shell.device.settings.picturesFolder = shell.device.root.path();
        CodeImages::savePng(CodeImages::qrCode(QString::fromLatin1(demoQuestCode.toUtf8().toHex())),
                            shell.device.root.filePath("quest-code.png"));
        QWidget* window = shell.delegate->window();
        TabBarController* tabs = shell.delegate->tabBarController();

        // Tab reaches the tabs, ringed by the bar itself; then the scan button, in the ring.
        QVERIFY(tabToWidget(window, tabs->tabBar()));
        QVERIFY(!ring(window));
        QWidget* scan = window->childAt(160, 312);
        QVERIFY(qobject_cast<QPushButton*>(scan));
        QVERIFY(tabToWidget(window, scan));
        QVERIFY(ring(window));
        QVERIFY(
            ring(window)->geometry().contains(QRect(scan->mapTo(window, QPoint()), scan->size())));
        saveScreenshot(window, "keys-home-568");

        // The scanner, and its Open Image dialog, by the keys.
        press(window, Qt::Key_Return);
        auto* reader = window->findChild<QWidget*>("barReader");
        QVERIFY(reader && reader->isVisible());
        QVERIFY(tabToWidget(window, reader->findChild<QPushButton*>("btnOpenImage")));
        saveScreenshot(window, "keys-scanner-568");
        press(window, Qt::Key_Return);
        auto* dialog = reader->findChild<QFileDialog*>("openImageDialog");
        QVERIFY(dialog);
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QVERIFY(qobject_cast<QLineEdit*>(focused()));
        type(dialog, "quest-code.png");
        press(dialog, Qt::Key_Return);
        QTRY_VERIFY(!reader->isVisible());
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        shell.device.queue.advance(0.75); // the feed and the logo

        // The team's name goes straight into the prompt; Return there only ends the typing.
        auto* prompt = window->findChild<QWidget*>("TeamDetails");
        QVERIFY(prompt);
        QTRY_VERIFY(qobject_cast<QLineEdit*>(focused()) && prompt->isAncestorOf(focused()));
        type(window, "Night Owls");
        press(window, Qt::Key_Return);
        QCOMPARE(shell.device.preferences.string(Key::timerExpired), HuntState::none);
        // A whole round of Tab passes over the scan button the prompt covers.
        QSet<QWidget*> visited;
        for (int i = 0; i < 12; ++i) {
            press(window, Qt::Key_Tab);
            visited << focused();
        }
        QVERIFY(!visited.contains(scan));
        QVERIFY(visited.contains(prompt->findChild<QLineEdit*>()));
        QVERIFY(tabToText(window, "Okay"));
        press(window, Qt::Key_Return);
        shell.device.queue.advance(1.5);
        QCOMPARE(shell.device.preferences.string(Key::timerExpired), HuntState::running);
        QCOMPARE(shell.device.preferences.string(Key::teamName), "Night Owls");

        // Ctrl+2: the challenges. The rows are walked with the arrows and opened with Return.
        press(window, Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(tabs->selectedIndex(), 1);
        QVERIFY(tabTo(window, [](QWidget* w) { return qobject_cast<QAbstractItemView*>(w); }));
        auto* rows = qobject_cast<QAbstractItemView*>(focused());
        const int riddle = int(shell.shownTexts().indexOf("Bridge Riddle"));
        QVERIFY(riddle > 0);
        for (int i = rows->currentIndex().row(); i < riddle; ++i)
            press(window, Qt::Key_Down);
        QCOMPARE(rows->currentIndex().row(), riddle);
        QVERIFY(ring(window)->geometry().intersects(
            QRect(rows->viewport()->mapTo(window, rows->visualRect(rows->currentIndex()).topLeft()),
                  rows->visualRect(rows->currentIndex()).size())));
        press(window, Qt::Key_Return);
        shell.settle();
        QVERIFY(shell.topAs<TriviaScreen>());

        // The answer typed, Return to end the typing, Return again for Submit Answer.
        QVERIFY(tabTo(window, [](QWidget* w) { return qobject_cast<QPlainTextEdit*>(w); }));
        type(window, "A piano");
        press(window, Qt::Key_Return);
        QVERIFY(!qobject_cast<QPlainTextEdit*>(focused()));
        saveScreenshot(window, "keys-trivia-568");
        press(window, Qt::Key_Return);
        shell.settle();
        QCOMPARE(shell.top(), shell.list());
        QCOMPARE(answerOf(shell.store.databasePath(), "Bridge Riddle"), "A piano");

        // Escape leaves a challenge without answering it.
        QVERIFY(tabTo(window, [](QWidget* w) { return qobject_cast<QAbstractItemView*>(w); }));
        press(window, Qt::Key_Up);
        const QString above = shell.shownTexts().value(rows->currentIndex().row());
        press(window, Qt::Key_Return);
        shell.settle();
        QVERIFY(shell.top() != shell.list());
        press(window, Qt::Key_Escape);
        shell.settle();
        QCOMPARE(shell.top(), shell.list());
        QCOMPARE(answerOf(shell.store.databasePath(), above), "null");

        // A multiple-choice answer: the arrows to a choice, Space to pick it, Return to submit.
        QVERIFY(tabTo(window, [](QWidget* w) { return qobject_cast<QAbstractItemView*>(w); }));
        const int history = int(shell.shownTexts().indexOf("Park History"));
        while (rows->currentIndex().row() < history)
            press(window, Qt::Key_Down);
        while (rows->currentIndex().row() > history)
            press(window, Qt::Key_Up);
        press(window, Qt::Key_Return);
        shell.settle();
        QVERIFY(shell.top() != shell.list());
        QVERIFY(tabTo(window, [&](QWidget* w) {
            return qobject_cast<QAbstractItemView*>(w) && shell.top()->isAncestorOf(w);
        }));
        press(window, Qt::Key_Down);
        press(window, Qt::Key_Space);
        press(window, Qt::Key_Return);
        shell.settle();
        QCOMPARE(shell.top(), shell.list());
        QCOMPARE(answerOf(shell.store.databasePath(), "Park History"), "1912");

        // Alt+Right: the points, with the team's name on them.
        press(window, Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(tabs->selectedIndex(), 2);
        QWidget* points = shell.delegate->navigationControllerAt(2)->topViewController();
        QVERIFY(points->isVisible());
        QStringList texts;
        for (const QLabel* label : points->findChildren<QLabel*>())
            texts << label->text();
        QVERIFY2(texts.join('|').contains("Night Owls"), qPrintable(texts.join('|')));
        QVERIFY(points->isAncestorOf(focused()) || focused() == points);
        saveScreenshot(window, "keys-points-568");
        press(window, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(tabs->selectedIndex(), 1);
        press(window, Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(tabs->selectedIndex(), 0);
    }

    // The host's five taps on the points header are five Returns; in the approval screen Tab
    // reaches the rows, Space checks one and Return saves.
    void theHostApprovesWithTheKeys()
    {
        ChallengeShell shell;
        const qint64 id = shell.addChallenge("trivia", "Riddle");
        QVERIFY(shell.setAnswer(id, "A piano"));
        QWidget* window = shell.delegate->window();
        QVERIFY(focused()); // the window came up with the keys on its screen
        press(window, Qt::Key_3, Qt::ControlModifier);
        auto* stack = shell.delegate->navigationControllerAt(2);
        QCOMPARE(shell.delegate->tabBarController()->selectedIndex(), 2);
        QVERIFY(tabTo(window, [](QWidget* w) {
            auto* label = qobject_cast<QLabel*>(w);
            return label && label->text() == "POINTS";
        }));
        for (int i = 0; i < 5; ++i)
            press(window, Qt::Key_Return);
        shell.settle();
        QCOMPARE(stack->viewControllers().size(), 2);
        QWidget* approval = stack->topViewController();
        QVERIFY(tabTo(window, [approval](QWidget* w) {
            return approval->isAncestorOf(w) && w->inherits("ApprovalCell");
        }));
        press(window, Qt::Key_Space);
        press(window, Qt::Key_Return);
        shell.settle();
        QCOMPARE(stack->viewControllers().size(), 1);
        QCOMPARE(questRows(shell.store.databasePath()).constLast().value(6), "Yes");
    }

    // Escape closes the + menu and the information page it leads to; the arrows move along the
    // tabs while the bar has focus; a tap puts the ring away.
    void escapeAndTheTabBar()
    {
        ChallengeShell shell;
        QWidget* window = shell.delegate->window();
        TabBarController* tabs = shell.delegate->tabBarController();
        tabs->setSelectedIndex(0);
        QWidget* plus = window->childAt(294, 44);
        QVERIFY(tabToWidget(window, plus));
        press(window, Qt::Key_Space);
        press(window, Qt::Key_Tab); // into the menu it opened
        QCOMPARE(static_cast<QAbstractButton*>(focused())->text(), "About Larkway");
        QPushButton* about = nullptr;
        for (QPushButton* button : window->findChildren<QPushButton*>())
            if (button->text() == "About Larkway")
                about = button;
        QVERIFY(about && about->isVisible());
        press(window, Qt::Key_Escape);
        QVERIFY(!about->isVisible());

        QVERIFY(tabToWidget(window, window->childAt(24, 43))); // i
        press(window, Qt::Key_Return);
        shell.settle();
        auto* stack = shell.delegate->navigationControllerAt(0);
        QCOMPARE(stack->viewControllers().size(), 2);
        press(window, Qt::Key_Escape);
        shell.settle();
        QCOMPARE(stack->viewControllers().size(), 1);

        QVERIFY(tabToWidget(window, tabs->tabBar()));
        press(window, Qt::Key_Right);
        QCOMPARE(tabs->selectedIndex(), 1);
        QVERIFY(tabs->tabBar()->hasFocus());
        press(window, Qt::Key_Left);
        press(window, Qt::Key_Left);
        QCOMPARE(tabs->selectedIndex(), 0);
        // The bar draws its own ring while the keys are in use, and a tap on a tab ends that.
        QVERIFY(KeyboardNavigation::keysInUse(window));
        const QPoint points = tabs->tabBar()->mapTo(window, tabs->tabBar()->rect().center());
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, points);
        QCOMPARE(tabs->selectedIndex(), 1);
        QVERIFY(!KeyboardNavigation::keysInUse(window));
        press(window, Qt::Key_Left);
        QCOMPARE(tabs->selectedIndex(), 0);
        QVERIFY(KeyboardNavigation::keysInUse(window));

        QVERIFY(tabToWidget(window, window->childAt(24, 43)));
        QVERIFY(ring(window));
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(160, 470));
        QVERIFY(!ring(window));
    }
};

QTEST_MAIN(KeyboardUseTest)
#include "tst_keyboarduse.moc"
