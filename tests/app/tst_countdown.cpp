/*
 * Runs the hunt countdown of a started app on a simulated device, where advancing the queue also
 * moves the clock, so hours pass without waiting. A test starts a hunt with hours and minutes,
 * advances time or sends the app to the background and back, then reads the label, the popup and
 * the stored preferences. The delegate, the popup, the expiry check and the code scanner meet in
 * one stored value: "None" for no hunt, "No" while it runs, "Yes" once it is over. That value
 * turns to "Yes" at a tick or when the popup is closed, not at the moment the end passes.
 */
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QtTest>

#include "app/LWAppDelegate.h"
#include "app/PreferenceKeys.h"
#include "app/TimePopUp.h"
#include "app/TimerExpiredCheck.h"
#include "common/ScreenDrivers.h"
#include "common/TestDevice.h"
#include "hunt/Hunt.h"

namespace {

// A started app on a fresh device, made active as the platform does right after start-up.
struct RunningApp {
    // Must stay declared before the delegate, which is built from its platform and has to be
    // destroyed first.
    TestDevice device;
    LWAppDelegate delegate{device.platform};

    RunningApp()
    {
        delegate.applicationDidFinishLaunchingWithOptions();
        delegate.applicationDidBecomeActive();
    }
    QString label() const { return drive(delegate).countdown(); }
    QString state() const
    {
        // "absent" tells a key that was never written from one that holds an empty string.
        return device.preferences.string(Key::timerExpired).value_or("absent");
    }
    // Searches the window's whole widget tree, so a second popup laid over the first is counted
    // too; the driver hands out just one pointer.
    int popUps() const { return int(delegate.window()->findChildren<TimePopUp*>().size()); }
    void tapClose()
    {
        QVERIFY(drive(delegate).timePopUp());
        QTest::mouseClick(drive(delegate).timePopUp()->closeButton(), Qt::LeftButton);
    }
};

} // namespace

class CountdownTest : public QObject {
    Q_OBJECT

private slots:
    // 1 h 30 min is 5400 s. The label keeps its dots until the first tick, which already shows one
    // second less: 5399 s is 01:29:59. After 60 s in all, 5340 s are left, which is 01:29:00.
    void ninetyMinutesEndExactlyThenAndShowTheFirstTick()
    {
        RunningApp app;
        const QDateTime confirmed = app.device.clock.now();
        app.delegate.startCodeScanned(1, 30);
        QCOMPARE(app.device.preferences.date(Key::timerDate), confirmed.addSecs(5400));
        QCOMPARE(app.state(), QStringLiteral("No"));
        QCOMPARE(app.label(), QStringLiteral("...."));

        app.device.queue.advance(1.0);
        QCOMPARE(app.label(), QStringLiteral("01:29:59"));
        QCOMPARE(app.delegate.secondsRemaining(), 5399.0);
        app.device.queue.advance(59.0);
        QCOMPARE(app.label(), QStringLiteral("01:29:00"));
    }

    // The largest 64-bit hour count overflows when turned into seconds, and a wrapped result could
    // land in the past. The end must therefore stay far ahead, and the first tick must not find
    // the hunt over.
    void anAbsurdLengthStillGivesAnEndMoment()
    {
        RunningApp app;
        const QDateTime confirmed = app.device.clock.now();
        app.delegate.startCodeScanned(std::numeric_limits<qint64>::max(), 30);
        const auto end = app.device.preferences.date(Key::timerDate);
        QVERIFY(end && *end > confirmed.addYears(99));
        app.device.queue.advance(1.0);
        QCOMPARE(app.state(), QStringLiteral("No"));

        app.delegate.startCodeScanned(-2, 0); // an end in the past: up at the first tick
        app.device.queue.advance(1.0);
        QCOMPARE(app.state(), QStringLiteral("Yes"));
    }

    // Starting a hunt does not look for the end; the tick does. Even with zero seconds to go, the
    // popup therefore waits for the first tick.
    void aHuntOfNoLengthExpiresAtTheFirstTick()
    {
        RunningApp app;
        app.delegate.startCodeScanned(0, 0);
        QVERIFY(!drive(app.delegate).timePopUp());
        app.device.queue.advance(1.0);
        QCOMPARE(app.state(), QStringLiteral("Yes"));
        QCOMPARE(app.label(), QStringLiteral("Expired"));
        QVERIFY(drive(app.delegate).timePopUp());
        QCOMPARE(app.device.preferences.string(Key::timePopUpStatus), QStringLiteral("Yes"));
        QVERIFY(!app.delegate.isCountingDown());
        // The tick that finds the end must not queue another one.
        QCOMPARE(app.device.queue.pending(), 0);
    }

    // The remaining time comes from the stored end and the clock, not from counting ticks. Of 3600
    // s, 5 + 600 + 1 have passed, which leaves 2994 s or 00:49:54.
    void aReturnJumpsToTheTrueRemainingTime()
    {
        RunningApp app;
        app.delegate.startCodeScanned(1, 0);
        app.device.queue.advance(5.0);
        QCOMPARE(app.label(), QStringLiteral("00:59:55"));

        app.delegate.applicationDidEnterBackground();
        QVERIFY(!app.delegate.isCountingDown());
        app.device.queue.advance(600.0); // ten minutes away: no tick runs
        QCOMPARE(app.label(), QStringLiteral("00:59:55"));

        app.delegate.applicationDidBecomeActive();
        QCOMPARE(app.state(), QStringLiteral("No"));
        app.device.queue.advance(1.0);
        QCOMPARE(app.label(), QStringLiteral("00:49:54"));
    }

    // Coming back writes "No" and starts a fresh one-second tick, even though the five minutes ran
    // out long ago. The steps of 0.999 s and 0.001 s pin the expiry to that tick and not to the
    // return itself.
    void aHuntThatEndedWhileAwayExpiresOneSecondAfterTheReturn()
    {
        RunningApp app;
        app.delegate.startCodeScanned(0, 5);
        app.device.queue.advance(1.0);
        app.delegate.applicationDidEnterBackground();
        app.device.queue.advance(600.0);
        QCOMPARE(app.state(), QStringLiteral("No")); // nothing noticed while away

        app.delegate.applicationDidBecomeActive();
        QVERIFY(!drive(app.delegate).timePopUp());
        app.device.queue.advance(0.999);
        QVERIFY(!drive(app.delegate).timePopUp());
        app.device.queue.advance(0.001);
        QVERIFY(drive(app.delegate).timePopUp());
        QCOMPARE(app.label(), QStringLiteral("Expired"));
        QCOMPARE(app.state(), QStringLiteral("Yes"));
    }

    void thePopUpIsNeverShownTwice()
    {
        RunningApp app;
        app.delegate.startCodeScanned(0, 0);
        app.device.queue.advance(1.0);
        QCOMPARE(app.popUps(), 1);

        // Asked for directly, with no check of the hunt's state in between, so the delegate itself
        // has to notice that a popup is already up.
        app.delegate.showTimePopUp();
        // A challenge screen's check while the popup is up changes nothing either.
        QVERIFY(TimerExpiredCheck::timeIsUp(app.device.platform,
                                            TimerExpiredCheck::copy(app.device.preferences)));
        QCOMPARE(app.popUps(), 1);
        QCOMPARE(app.device.preferences.string(Key::timePopUpStatus), QStringLiteral("Yes"));
    }

    void thePopUpComesBackAfterEveryActivationOnceClosed()
    {
        RunningApp app;
        app.delegate.startCodeScanned(0, 0);
        app.device.queue.advance(1.0);
        // The second round shows that closing the popup does not use up the reminder: each
        // activation restarts the tick, which finds the same past end again.
        for (int round = 0; round < 2; ++round) {
            app.tapClose();
            QVERIFY(!drive(app.delegate).timePopUp());
            QCOMPARE(app.device.preferences.string(Key::timePopUpStatus), QStringLiteral("No"));
            QVERIFY(!app.delegate.isCountingDown());

            app.delegate.applicationDidEnterBackground();
            app.delegate.applicationDidBecomeActive();
            QCOMPARE(app.state(), QStringLiteral("No"));
            app.device.queue.advance(1.0);
            QCOMPARE(app.state(), QStringLiteral("Yes"));
            QVERIFY(drive(app.delegate).timePopUp());
            // One, not two: the popup closed at the start of the round has really left the window.
            QCOMPARE(app.popUps(), 1);
        }
    }

    void closingThePopUpAfterTheEndLeavesTheHuntOver()
    {
        RunningApp app;
        app.delegate.startCodeScanned(0, 0);
        app.device.queue.advance(1.0);
        QCOMPARE(app.state(), QStringLiteral("Yes"));
        // Back from the background with the popup up: the return check writes "No" and restarts
        // the tick, and the popup is closed before that tick comes.
        app.delegate.applicationDidEnterBackground();
        app.delegate.applicationDidBecomeActive();
        QCOMPARE(app.state(), QStringLiteral("No"));
        app.tapClose();
        // Closing has to settle the state itself, because the end has passed and the "No" from the
        // return check would otherwise let answers through.
        QCOMPARE(app.state(), QStringLiteral("Yes"));
        app.device.queue.advance(10.0);
        QCOMPARE(app.state(), QStringLiteral("Yes"));
        // Read through reopened preferences, to show that the state was stored and not just held
        // in memory.
        QCOMPARE(app.device.reopenPreferences().string(Key::timerExpired), QStringLiteral("Yes"));

        // Answers and codes are refused.
        QVERIFY(TimerExpiredCheck::timeIsUp(app.device.platform,
                                            TimerExpiredCheck::copy(app.device.preferences)));
        Hunt hunt(app.device.platform);
        // Scanned codes arrive as hex text; decoded, the fields are separated by bars.
        hunt.codesScanned(
            {QString::fromLatin1(QByteArray("trivia|x|5|5|Bridge|What has keys?|12").toHex())});
        QCOMPARE(app.device.alertTitles(), QStringList{"Time's Up!"});
    }

    // Counterpart of the test above: closing marks the hunt as over once its end has passed, and
    // here a full hour is left.
    void closingThePopUpBeforeTheEndChangesNothing()
    {
        RunningApp app;
        app.delegate.startCodeScanned(1, 0);
        app.delegate.showTimePopUp(); // as a screen's check asks for it
        app.tapClose();
        QCOMPARE(app.state(), QStringLiteral("No"));
    }

    // Restarted (start code, "Yes", team name) while the last hunt's popup is still up: closing
    // it leaves the new countdown running, and the new hunt ends on time.
    void aHuntRestartedUnderThePopUpStillEnds()
    {
        RunningApp app;
        app.delegate.startCodeScanned(0, 0);
        app.device.queue.advance(1.0);
        QCOMPARE(app.popUps(), 1);
        // The new end is 120 s away and replaces the old one. The steps of 1, 59 and 60 s below
        // add up to exactly that, so the last one lands on the expiry tick.
        app.delegate.startCodeScanned(0, 2);
        app.tapClose();
        QCOMPARE(app.state(), QStringLiteral("No"));
        app.device.queue.advance(1.0);
        QCOMPARE(app.label(), QStringLiteral("00:01:59"));
        app.device.queue.advance(59.0);
        QCOMPARE(app.label(), QStringLiteral("00:01:00"));
        app.device.queue.advance(60.0);
        QCOMPARE(app.state(), QStringLiteral("Yes"));
        // This is the new hunt's popup, since the old one was closed above.
        QCOMPARE(app.popUps(), 1);
        // A points code three minutes in is refused.
        app.device.queue.advance(60.0);
        Hunt hunt(app.device.platform);
        hunt.codesScanned({QString::fromLatin1(QByteArray("points|a|5|5|7").toHex())});
        QCOMPARE(app.device.alertTitles(), QStringList{"Time's Up!"});
    }

    // A quest-code reset without a connection leaves no hunt ("None"); closing the old popup and
    // coming back later keep it so: the next start code starts a hunt without a reset question,
    // and points codes are told to start first.
    void aResetWithoutAConnectionStaysWithoutAHunt()
    {
        RunningApp app;
        // Nothing normally listens on this local port, so the connection check fails without
        // touching a network.
        app.device.settings.reachabilityHost = QUrl("http://127.0.0.1:1/");
        Hunt hunt(app.device.platform);
        app.delegate.startCodeScanned(0, 1);
        app.device.queue.advance(61.0);
        QCOMPARE(app.state(), QStringLiteral("Yes"));
        // Sets the scanned event by hand and then answers the reset question with button 1, which
        // goes ahead with the reset.
        hunt.pending.eventID = QStringLiteral("demo");
        hunt.alertAnswered(1);
        QCOMPARE(app.state(), QStringLiteral("None"));
        QCOMPARE(app.device.alertTitles(), QStringList{"No Internet Connection"});

        app.tapClose();
        QCOMPARE(app.state(), QStringLiteral("None"));
        // With a hunt, an activation writes "No" and restarts the tick. Here it must leave "None"
        // alone, or the old end would bring the popup back.
        app.delegate.applicationDidEnterBackground();
        app.delegate.applicationDidBecomeActive();
        app.device.queue.advance(10.0);
        QCOMPARE(app.state(), QStringLiteral("None"));
        QCOMPARE(app.popUps(), 0);

        hunt.codesScanned({QString::fromLatin1(QByteArray("points|a|5|5|7").toHex())});
        QCOMPARE(app.device.alertTitles().last(), QStringLiteral("No cheating!"));
    }

    void thePopUpLiesAboveEveryScreen()
    {
        RunningApp app;
        app.delegate.showTimePopUp();
        TimePopUp* popUp = drive(app.delegate).timePopUp();
        QVERIFY(popUp);
        QCOMPARE(popUp->parentWidget(), app.delegate.window());
        // The top edge is 284 - 125 = 159.
        QCOMPARE(popUp->geometry(), QRect(60, 568 / 2 - 125, 200, 200));
        // The picture is larger than the popup and starts outside it, so Qt clips it at the
        // popup's edges: 2 points at the left and top, 8 at the right, 10 at the bottom.
        QCOMPARE(popUp->imageView()->geometry(), QRect(-2, -2, 210, 212));
        QVERIFY(!popUp->imageView()->pixmap().isNull());
        QVERIFY(popUp->imageView()->hasScaledContents());
        QCOMPARE(popUp->closeButton()->geometry(), QRect(70, 158, 53, 25));
        QCOMPARE(popUp->closeButton()->alpha(), 0.1);
        QVERIFY(popUp->closeButton()->text().isEmpty());
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(popUp->graphicsEffect());
        QVERIFY(fade);
        QCOMPARE(fade->opacity(), 1.0); // animations of zero length: faded in at once
        // Qt draws sibling widgets in child order, so the last child lies on top.
        QCOMPARE(app.delegate.window()->children().last(), popUp);
    }

    void thePopUpFadesInFromNothing()
    {
        RunningApp app;
        // Gives animations their real length. No event loop runs before the opacity is read, so
        // the fade is still at its starting value.
        app.device.animations.scale = 1.0;
        app.delegate.showTimePopUp();
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(
            drive(app.delegate).timePopUp()->graphicsEffect());
        QVERIFY(fade);
        QCOMPARE(fade->opacity(), 0.0);
    }

    void theTimerExpiredCheckOnlyStopsAnExpiredHunt()
    {
        RunningApp app;
        for (const char* state : {"None", "No", ""}) {
            QVERIFY(!TimerExpiredCheck::timeIsUp(app.device.platform, QString::fromLatin1(state)));
            QVERIFY(!drive(app.delegate).timePopUp());
        }
        QCOMPARE(TimerExpiredCheck::copy(app.device.preferences), QStringLiteral("None"));
        // The preferences still hold "None" here: the check decides by the copy it is handed, not
        // by what is stored.
        QVERIFY(TimerExpiredCheck::timeIsUp(app.device.platform, QStringLiteral("Yes")));
        QVERIFY(drive(app.delegate).timePopUp());
    }

    // The hunt's 60 s run out during the wait, but with no tick nobody notices: the label stays at
    // the 59 s of the single tick, and the state stays "No".
    void stopTimerEndsTheTick()
    {
        RunningApp app;
        app.delegate.startCodeScanned(0, 1);
        app.device.queue.advance(1.0);
        app.delegate.stopTimer();
        app.device.queue.advance(120.0);
        QCOMPARE(app.label(), QStringLiteral("00:00:59"));
        QCOMPARE(app.state(), QStringLiteral("No"));
    }

    // Fractions are cut off, not rounded, so 3599.99 s stays below the hour. Hours do not wrap
    // into days and may need three digits: 360000 / 3600 = 100.
    void stringFromTimeInterval_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("fraction dropped") << 5400.9 << "01:30:00";
        QTest::newRow("under a minute") << 59.0 << "00:00:59";
        QTest::newRow("just under an hour") << 3599.99 << "00:59:59";
        QTest::newRow("hundred hours") << 360000.0 << "100:00:00";
        QTest::newRow("mixed") << 37230.0 << "10:20:30";
        QTest::newRow("nothing") << 0.0 << "00:00:00";
    }

    void stringFromTimeInterval()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(LWAppDelegate::stringFromTimeInterval(seconds), text);
    }
};

QTEST_MAIN(CountdownTest)
#include "tst_countdown.moc"
