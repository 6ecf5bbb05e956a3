#include <QPropertyAnimation>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

#include "app/DetailScreen.h"
#include "app/PlaceholderScreen.h"
#include "app/PreferenceKeys.h"
#include "common/ScreenDrivers.h"
#include "common/Screenshots.h"
#include "common/TestDevice.h"
#include "platform/ApplicationDelegate.h"
#include "ui/NavigationController.h"
#include "ui/PageFlip.h"
#include "ui/WebView.h"

namespace {

class CountingDelegate : public ApplicationDelegate {
public:
    QWidget* window() const override { return nullptr; }
    void startCodeScanned(qint64, qint64) override {}
    void stopTimer() override {}
    void showTimePopUp() override { ++popUps; }
    int popUps = 0;
};

// A detail screen that records an answer the way the challenge screens do.
class AnswerScreen : public DetailScreen {
public:
    explicit AnswerScreen(Platform& platform) : DetailScreen(platform, "CHALLENGE")
    {
        field = new QTextEdit(this);
        field->setGeometry(20, 400, 280, 60);
        liftWhileEditing(field);
    }
    void saveAnswer()
    {
        if (timeIsUp())
            return;
        ++saved;
        closeScreen();
    }
    int appearances = 0;
    int saved = 0;
    QTextEdit* field = nullptr;

protected:
    void viewWillAppear() override { ++appearances; }
};

// A tab's stack with the detail screen flipped open over its root, in a phone-sized window.
struct OpenDetail {
    OpenDetail()
    {
        device.platform.delegate = &delegate;
        window.resize(320, 568);
        stack = new NavigationController(new PlaceholderScreen(device.platform, "ROOT"), &window);
        stack->setGeometry(0, 0, 320, 568);
        window.show();
        screen = new AnswerScreen(device.platform);
        PageFlip::forward(device.platform, stack, screen, {});
        device.queue.advance(0);
    }
    void reappear()
    {
        screen->hide();
        screen->show();
    }

    TestDevice device;
    CountingDelegate delegate;
    QWidget window;
    NavigationController* stack = nullptr;
    QPointer<AnswerScreen> screen;
};

} // namespace

class DetailViewTest : public QObject {
    Q_OBJECT

private slots:
    void backPlaysTheFlipBackSoundAndPops()
    {
        OpenDetail open;
        QCOMPARE(open.stack->viewControllers().size(), 2);
        QVERIFY(drive(open.screen).btnBack()->isVisible());
        QVERIFY(open.stack->viewControllerAt(0)->findChild<QPushButton*>("btnBack")->isHidden());

        drive(open.screen).tapBack();
        open.device.queue.advance(0);
        QCOMPARE(open.stack->viewControllers().size(), 1);
        QCOMPARE(open.device.sounds.played, QStringList{"pageflipback.mp3"});
        QCOMPARE(open.screen->saved, 0);
    }

    // The copy is taken at each appearance: a hunt that ends while the screen is open refuses
    // from its next appearance on, and then only asks for the time's-up popup.
    void expiredTimerRefusesAndAsksForThePopup()
    {
        OpenDetail open;
        open.device.preferences.setString(Key::timerExpired, HuntState::expired);
        open.screen->saveAnswer();
        QCOMPARE(open.screen->saved, 1);
        QCOMPARE(open.delegate.popUps, 0);

        OpenDetail late;
        late.device.preferences.setString(Key::timerExpired, HuntState::expired);
        late.reappear();
        QCOMPARE(late.screen->appearances, 2);
        late.screen->saveAnswer();
        late.device.queue.advance(0);
        QCOMPARE(late.screen->saved, 0);
        QCOMPARE(late.delegate.popUps, 1);
        QCOMPARE(late.stack->viewControllers().size(), 2);
        QVERIFY(late.device.sounds.played.isEmpty());
    }

    // With a real curl, the screen opening does its per-appearance work before it is pictured,
    // once; the push after the curl is that same appearance. Going back, the screen below is
    // prepared the same way.
    void theCurlPicturesTheScreenAsItWillAppear()
    {
        TestDevice device;
        device.animations.scale = 1.0;
        QWidget window;
        window.resize(320, 568);
        auto* root = new AnswerScreen(device.platform);
        auto* stack = new NavigationController(root, &window);
        stack->setGeometry(0, 0, 320, 568);
        window.show();
        QCOMPARE(root->appearances, 1);
        auto* screen = new AnswerScreen(device.platform);
        PageFlip::forward(device.platform, stack, screen, {});
        QCOMPARE(screen->appearances, 1); // before the curl has run
        QCOMPARE(screen->geometry(), stack->rect());
        QTRY_COMPARE(stack->topViewController(), screen);
        QCOMPARE(screen->appearances, 1);
        QVERIFY(screen->isVisible());

        PageFlip::back(device.platform, screen, {});
        QCOMPARE(root->appearances, 2);
        QTRY_COMPARE(stack->viewControllers().size(), 1);
        QCOMPARE(root->appearances, 2);
        QVERIFY(drive(root).btnBack()->isHidden());
    }

    void descriptionPageShowsPlainQuotes()
    {
        OpenDetail open;
        open.screen->showDescription("Rock \\'n\\' Roll 100%");
        const QString html = drive(open.screen).descriptionView()->loadedHTML();
        QVERIFY(html.contains("<body>Rock 'n' Roll 100%</body>"));
        QVERIFY(html.contains("font-family:Napoleon-Bold; font-size: 14;"));
        QVERIFY(drive(open.screen).descriptionView()->loadedBaseUrl().isEmpty());
        QVERIFY(drive(open.screen).descriptionView()->transparentBackground());
        QVERIFY(!drive(open.screen).descriptionView()->isOpaque());
        drive(open.screen).descriptionView()->setGeometry(20, 80, 280, 200);
        saveScreenshot(&open.window, "detail-base");
    }

    // Without an on-screen keyboard nothing moves. With one, the screen rises just enough for
    // the field to clear the keyboard's 216 points with 8 to spare, but never so far that the
    // top of the page (the question) leaves the screen; it comes back down after.
    void keyboardLift_data()
    {
        QTest::addColumn<bool>("keyboard");
        QTest::addColumn<int>("fieldTop");
        QTest::addColumn<int>("pageTop"); // -1: no page shown
        QTest::addColumn<int>("distance");
        // The screen fills the 568-point stack; the keyboard's top edge is at 352.
        QTest::newRow("physical keyboard") << false << 400 << -1 << 0;
        QTest::newRow("field above the keyboard") << true << 40 << -1 << 0;
        QTest::newRow("field just clear") << true << 304 << -1 << 0;
        QTest::newRow("field half under") << true << 330 << -1 << 26;
        QTest::newRow("field at the bottom") << true << 500 << -1 << 196;
        QTest::newRow("page would go off the top") << true << 500 << 84 << 84;
        QTest::newRow("page stays in view") << true << 330 << 84 << 26;
    }
    void keyboardLift()
    {
        QFETCH(bool, keyboard);
        QFETCH(int, fieldTop);
        QFETCH(int, pageTop);
        QFETCH(int, distance);
        OpenDetail open;
        open.device.keyboard.setShown(keyboard);
        open.screen->field->setGeometry(20, fieldTop, 280, 40);
        if (pageTop >= 0) {
            open.screen->showDescription("Which bird sings at dawn?");
            drive(open.screen).descriptionView()->setGeometry(20, pageTop, 280, 100);
        }
        const QPoint rest = open.screen->pos();
        open.screen->editingBegan(open.screen->field);
        QCOMPARE(open.screen->animatedDistance(), distance);
        QCOMPARE(open.screen->pos(), rest - QPoint(0, distance));
        open.screen->editingEnded();
        QCOMPARE(open.screen->animatedDistance(), 0);
        QCOMPARE(open.screen->pos(), rest);
    }

    // A keyboard that goes while the screen is still rising brings it back to where it was.
    void interruptedLiftComesBackToRest()
    {
        OpenDetail open;
        open.device.keyboard.setShown(true);
        open.screen->field->setGeometry(20, 500, 280, 40);
        const QPoint rest = open.screen->pos();
        open.device.animations.scale = 1.0;
        auto* move = open.screen->findChild<QPropertyAnimation*>("liftAnimation");
        open.screen->editingBegan(open.screen->field);
        move->setCurrentTime(150);
        QVERIFY(open.screen->y() < rest.y() && open.screen->y() > rest.y() - 196);
        open.device.keyboard.setShown(false);
        move->setCurrentTime(move->duration());
        QCOMPARE(open.screen->pos(), rest);
        open.device.keyboard.setShown(true);
        move->setCurrentTime(move->duration());
        QCOMPARE(open.screen->pos(), rest - QPoint(0, 196));
    }
};

QTEST_MAIN(DetailViewTest)
#include "tst_detailview.moc"
