/*
 * Tests the team name prompt on a bare home widget, without the rest of the app. PromptOnHome
 * builds the prompt and records each countdown it starts; the tests type and tap through screen
 * drivers, then read positions, preferences and the recorded countdowns. Time is stepped by hand,
 * either on the animation objects or through the device's queue, so the moments checked are exact.
 * Each test, and each data row, builds its own PromptOnHome, so no state passes between them.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSequentialAnimationGroup>
#include <QtTest>

#include "app/PreferenceKeys.h"
#include "challenges/TeamNameScreen.h"
#include "common/ScreenDrivers.h"
#include "common/Screenshots.h"
#include "common/TestDevice.h"

struct Countdown {
    // The defaulted comparison below is what lets QCOMPARE compare whole lists of countdowns.
    qint64 hours;
    qint64 minutes;
    friend bool operator==(const Countdown&, const Countdown&) = default;
};

// The home screen with the prompt laid over it where the home screen puts it.
struct PromptOnHome {
    PromptOnHome()
    {
        // Set before the prompt exists, so that the removal tests can see the flag change from yes
        // to no.
        device.preferences.setString(Key::teamPromptPresent, yes);
        home.resize(320, device.settings.screenHeight);
        // The style sheet selects by this name, which keeps the background colour from spreading
        // to the widgets inside the prompt.
        home.setObjectName("home");
        home.setAttribute(Qt::WA_StyledBackground);
        home.setStyleSheet("#home { background: #2f5d50; }");
        prompt = new TeamNameScreen(
            device.platform,
            [this](qint64 h, qint64 m) {
                // Only records the call, so a test can tell no countdown, one, and a mistaken
                // second one apart.
                started.append({h, m});
            },
            &home);
        // Centred across the 320 points, 60 + 200 + 60. With a screen height of 568 the top is at
        // 568 / 2 - 150 = 134.
        prompt->setGeometry(60, device.settings.screenHeight / 2 - 150, 200, 200);
        home.show();
        home.activateWindow();
    }

    // Repeats the position given to setGeometry in the constructor; the two must change together.
    QPoint restingPlace() const { return {60, device.settings.screenHeight / 2 - 150}; }

    // Declared before home, so it is destroyed after it. Home deletes the prompt as its child, and
    // the prompt was built on this device's platform.
    TestDevice device;
    QWidget home;
    // Turns null when the prompt is deleted, which is how the tests notice that it has gone.
    QPointer<TeamNameScreen> prompt;
    QList<Countdown> started;
};

class TeamDetailsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs nameIsValidatedByLength once for each row added here.
    void nameIsValidatedByLength_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error"); // empty: accepted

        QTest::newRow("empty") << ""
                               << "Please enter a team name!";
        QTest::newRow("one") << "A"
                             << "Team name should be at least 6 characters!";
        QTest::newRow("five") << "Owls!"
                              << "Team name should be at least 6 characters!";
        QTest::newRow("exactly six") << "Ravens"
                                     << "";
        // Blanks count like other characters and nothing is trimmed, so six of them make a valid
        // name.
        QTest::newRow("blanks only") << "      "
                                     << "";
        QTest::newRow("inner and outer blanks") << "  The Owls "
                                                << "";
        // Five letters but seven bytes in UTF-8, so counting bytes would wrongly accept it.
        QTest::newRow("five accented letters") << "Éléon"
                                               << "Team name should be at least 6 characters!";
        // Each of these is two UTF-16 code units.
        QTest::newRow("three emoji") << "🦉🦉🦉"
                                     << "";
        // There is no upper limit on the length.
        QTest::newRow("long") << QString(5000, u'x') << "";
    }
    void nameIsValidatedByLength()
    {
        QFETCH(QString, name);
        QFETCH(QString, error);
        PromptOnHome screen;
        screen.device.preferences.setInteger(Key::questHours, 1);
        screen.device.preferences.setInteger(Key::questMins, 30);
        drive(screen.prompt).enterName(name);
        drive(screen.prompt).tapOkay();

        // An empty expected error sends the row on to the checks for an accepted name below.
        if (!error.isEmpty()) {
            QCOMPARE(drive(screen.prompt).errors(), error);
            // Comparing with nullopt demands that the name was never written, not merely that it
            // is empty.
            QCOMPARE(screen.device.preferences.string(Key::teamName), std::nullopt);
            QVERIFY(screen.started.isEmpty());
            // Well past the 0.3 s after which an accepted prompt is removed, so a removal queued
            // by mistake would show.
            screen.device.queue.advance(1);
            QVERIFY(screen.prompt); // no cancel: it stays until a valid name
            QCOMPARE(screen.prompt->pos(), screen.restingPlace()); // the shake ended where it began
            return;
        }
        // Stored as typed, read back by a later run of the app, with a new key of 128 bits.
        QCOMPARE(screen.device.reopenPreferences().string(Key::teamName), name);
        QCOMPARE(screen.started, (QList<Countdown>{{1, 30}}));
        // A key that was not stored becomes an empty string, which the pattern refuses. 32 hex
        // digits of 4 bits each make the 128 bits.
        const QString key = screen.device.reopenPreferences().string(Key::teamKey).value_or("");
        QVERIFY2(QRegularExpression("^[0-9a-f]{32}$").match(key).hasMatch(), qPrintable(key));
        // The pattern alone would let a key of all zeros through.
        QVERIFY(key != QString(32, QLatin1Char('0')));
    }

    void errorTextStaysUntilTheNextTap()
    {
        PromptOnHome screen;
        drive(screen.prompt).tapOkay();
        QCOMPARE(drive(screen.prompt).errors(),
                 QStringLiteral("Please enter a team name!"));
        saveScreenshot(&screen.home, QStringLiteral("team-name-error"));
        // Typing must leave the old message alone. Only the next tap checks again, and with four
        // letters it changes the message to the one about length.
        drive(screen.prompt).enterName("Owls");
        QCOMPARE(drive(screen.prompt).errors(),
                 QStringLiteral("Please enter a team name!"));
        drive(screen.prompt).tapOkay();
        QCOMPARE(drive(screen.prompt).errors(),
                 QStringLiteral("Team name should be at least 6 characters!"));
    }

    void shakeSwingsFivePointsEachWayAndComesBack()
    {
        PromptOnHome screen;
        screen.device.animations.scale = 1.0; // real lengths; time is stepped by hand below
        drive(screen.prompt).tapOkay();
        // Found by object name, as is "anim" in the next test, so renaming either animation breaks
        // these lookups.
        auto* shake = screen.prompt->findChild<QSequentialAnimationGroup*>("shake");
        QCOMPARE(shake->state(), QAbstractAnimation::Running);
        QCOMPARE(shake->totalDuration(), 4 * 70); // two passes there and back, 0.07 s each
        const int x = screen.restingPlace().x();
        // With the resting place at x = 60 the prompt jumps to 55 at once, passes 60 halfway
        // through the first leg and reaches 65 at 70 ms. The second round starts at 140 ms. At 279
        // ms, one before the end, it is still out at 55, so the return to 60 comes only with the
        // end itself.
        const QList<std::pair<int, int>> path = {{0, x - 5},   {35, x},      {70, x + 5},
                                                 {140, x - 5}, {210, x + 5}, {279, x - 5}};
        for (const auto& [ms, expected] : path) {
            shake->setCurrentTime(ms);
            QCOMPARE(screen.prompt->x(), expected);
            QCOMPARE(screen.prompt->y(), screen.restingPlace().y()); // no vertical movement
        }
        shake->setCurrentTime(shake->totalDuration());
        QCOMPARE(shake->state(), QAbstractAnimation::Stopped);
        QCOMPARE(screen.prompt->pos(), screen.restingPlace());

        // A second tap mid-shake starts over from the resting place, not from the swing.
        drive(screen.prompt).tapOkay();
        // The prompt is now at x = 65. If the next tap took that as its resting place, the shake
        // would end 5 points too far right.
        shake->setCurrentTime(70);
        drive(screen.prompt).tapOkay();
        shake->setCurrentTime(shake->totalDuration());
        QCOMPARE(screen.prompt->pos(), screen.restingPlace());
    }

    void editingLiftsThePromptClearOfTheKeyboard()
    {
        PromptOnHome screen;
        // Needed for the lift: without an on-screen keyboard editingStarted leaves the prompt
        // where it is.
        screen.device.keyboard.setShown(true);
        const QPoint rest = screen.restingPlace();
        screen.prompt->editingStarted();
        QCOMPARE(screen.prompt->pos(), rest - QPoint(0, 80));
        screen.prompt->editingEnded();
        QCOMPARE(screen.prompt->pos(), rest);

        // Interrupted moves still pair up: each starts from where the last one was heading.
        screen.device.animations.scale = 1.0;
        auto* anim = screen.prompt->findChild<QPropertyAnimation*>("anim");
        screen.prompt->animateTextField(true);
        anim->setCurrentTime(150);
        // Halfway through the lift, 40 of its 80 points.
        QCOMPARE(screen.prompt->y(), rest.y() - 40);
        // Turned back at 40 points up. Reckoned from there, a drop of 80 would end 40 below the
        // resting place; reckoned from the lift's goal, it ends exactly on it.
        screen.prompt->animateTextField(false);
        anim->setCurrentTime(anim->duration());
        QCOMPARE(screen.prompt->pos(), rest);
    }

    // With a physical keyboard nothing moves, so Okay stays under the pointer. An on-screen
    // keyboard that shows or goes while the name is typed moves the prompt with it.
    void onlyAnOnScreenKeyboardLiftsThePrompt()
    {
        PromptOnHome screen;
        QVERIFY(QTest::qWaitForWindowActive(&screen.home));
        const QPoint rest = screen.restingPlace();
        // Mapped to home, so the value changes if either the prompt or the button within it moves.
        const QPoint okay = drive(screen.prompt).btnOkay()->mapTo(&screen.home, QPoint());
        drive(screen.prompt).txtTeamName()->setFocus();
        QTRY_VERIFY(drive(screen.prompt).txtTeamName()->hasFocus());
        QCOMPARE(screen.prompt->pos(), rest);
        QCOMPARE(drive(screen.prompt).btnOkay()->mapTo(&screen.home, QPoint()), okay);

        // Editing is now on with the keyboard hidden, so from here the keyboard's showing and
        // hiding alone must move the prompt.
        screen.prompt->editingStarted();
        QCOMPARE(screen.prompt->pos(), rest);
        screen.device.keyboard.setShown(true);
        QCOMPARE(screen.prompt->pos(), rest - QPoint(0, 80));
        screen.device.keyboard.setShown(false);
        QCOMPARE(screen.prompt->pos(), rest);
        screen.device.keyboard.setShown(true);
        // Editing ends while the keyboard is still up and brings the prompt down. Hiding the
        // keyboard afterwards must not lower it a second time, to 80 points below its place.
        screen.prompt->editingEnded();
        QCOMPARE(screen.prompt->pos(), rest);
        screen.device.keyboard.setShown(false);
        QCOMPARE(screen.prompt->pos(), rest);
    }

    void focusMovesThePromptAndReturnOnlyPutsTheKeyboardAway()
    {
        PromptOnHome screen;
        screen.device.keyboard.setShown(true);
        QVERIFY(QTest::qWaitForWindowActive(&screen.home));
        QLineEdit* field = drive(screen.prompt).txtTeamName();
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        QCOMPARE(screen.prompt->pos(), screen.restingPlace() - QPoint(0, 80));
        saveScreenshot(&screen.home, QStringLiteral("team-name-editing"));

        QTest::keyClicks(field, "Ravens");
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Enter); // the keypad's
        QTRY_VERIFY(!field->hasFocus());
        QCOMPARE(field->text(), QStringLiteral("Ravens"));
        QCOMPARE(screen.prompt->pos(), screen.restingPlace());
        // "Ravens" is long enough to be accepted, so an empty store shows that neither key acted
        // as Okay.
        QCOMPARE(screen.device.preferences.string(Key::teamName), std::nullopt);
        QVERIFY(screen.started.isEmpty());

        // A pasted line break is refused as a whole, and also puts the keyboard away.
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        // Puts the cursor at the end with nothing selected, so the inserts append instead of
        // replacing the name.
        field->end(false);
        field->insert(QStringLiteral(" rock\nand roll"));
        // U+2028 is Unicode's line separator and counts as a line break too.
        field->insert(QString(QChar(0x2028)));
        QCOMPARE(field->text(), QStringLiteral("Ravens"));
        QTRY_VERIFY(!field->hasFocus());
        // The same words without a break go in, so it was the break that got the paste refused.
        field->insert(QStringLiteral(" rock"));
        QCOMPARE(field->text(), QStringLiteral("Ravens rock"));
    }

    void missingHuntLengthStartsAZeroCountdown()
    {
        PromptOnHome screen;
        drive(screen.prompt).enterName("Night Owls");
        drive(screen.prompt).tapOkay();
        // The countdown is still started, with each missing preference read as 0.
        QCOMPARE(screen.started, (QList<Countdown>{{0, 0}}));
    }

    void confirmedPromptSlidesAwayAndRemovesItself()
    {
        PromptOnHome screen;
        saveScreenshot(&screen.home, QStringLiteral("team-name-prompt"));
        screen.device.preferences.setInteger(Key::questHours, 2);
        screen.device.preferences.setInteger(Key::questMins, 5);
        drive(screen.prompt).enterName("Night Owls");
        drive(screen.prompt).tapOkay();
        drive(screen.prompt).tapOkay(); // a second tap is not a second countdown
        QCOMPARE(screen.started, (QList<Countdown>{{2, 5}}));
        // The prompt ends with its top 20 points above the bottom edge, at y = 548 on a 568
        // screen, and is 50 points taller than before.
        QCOMPARE(screen.prompt->geometry(),
                 QRect(60, screen.device.settings.screenHeight - 20, 200, 250));

        // Just short of the 0.3 s removal: the flag must still be set and the prompt still be
        // home's child. The next 0.01 s completes it.
        screen.device.queue.advance(0.29);
        QCOMPARE(screen.device.preferences.string(Key::teamPromptPresent), yes);
        QCOMPARE(screen.prompt->parentWidget(), &screen.home);

        screen.device.queue.advance(0.01);
        QCOMPARE(screen.device.reopenPreferences().string(Key::teamPromptPresent), no);
        QVERIFY(!screen.home.findChild<TeamNameScreen*>());
        // The prompt has already left home but is deleted through the event loop. Delivering the
        // deferred deletes here makes the pointer null without waiting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!screen.prompt);
        QCOMPARE(screen.device.queue.pending(), 0);
    }

    // If the home screen is torn down first, the flag is still cleared, or the scanner would
    // stay locked.
    void removalOutlivesThePrompt()
    {
        PromptOnHome screen;
        drive(screen.prompt).enterName("Night Owls");
        drive(screen.prompt).tapOkay();
        // Deletes the prompt while its removal is still queued, so that step has to clear the flag
        // without it.
        delete screen.prompt.data();
        screen.device.queue.advance(0.3);
        QCOMPARE(screen.device.preferences.string(Key::teamPromptPresent), no);
    }
};

QTEST_MAIN(TeamDetailsTest)
#include "tst_teamdetails.moc"
