/*
 * Checks timed work, alerts and stored preferences on a simulated device, and the parsing of
 * leading numbers and of settings. Each device test builds its own TestDevice, so no state passes
 * between tests. Time on that device stands still until the queue is advanced: advancing moves the
 * clock and runs the callbacks that fall due on the way, within the call, so results can be
 * compared straight after it. Alerts likewise wait until the test answers them by id.
 */
#include <QtTest>

#include <memory>

#include "common/TestDevice.h"
#include "platform/LeadingInteger.h"

class PlatformTest : public QObject {
    Q_OBJECT

private slots:
    void queueRunsDueWorkInOrder()
    {
        TestDevice device;
        QStringList ran;
        // Delays are in seconds. The entry queued last is due first, at 0.5; the two at 0.75 keep
        // the order in which they were queued.
        device.queue.after(
            0.75, [&] { ran << "a"; }, nullptr);
        device.queue.after(
            0.75, [&] { ran << "b"; }, nullptr);
        device.queue.after(
            0.5, [&] { ran << "early"; }, nullptr);
        device.queue.advance(0.7);
        QCOMPARE(ran, QStringList{"early"});
        // 0.7 + 0.05 reaches 0.75 itself, so work runs at its due time and not only after it.
        device.queue.advance(0.05);
        QCOMPARE(ran, (QStringList{"early", "a", "b"}));
        QCOMPARE(device.queue.pending(), 0);
    }

    void workScheduledWhileRunningWaitsItsTurn()
    {
        TestDevice device;
        QStringList ran;
        device.queue.after(
            0.75,
            [&] {
                ran << "first";
                // The delay counts from the moment the outer callback runs, so this is due at 1.5
                // and stays out of the first advance. Device and ran belong to the test, so the
                // references still hold when it runs.
                device.queue.after(
                    0.75, [&] { ran << "nested"; }, nullptr);
            },
            nullptr);
        device.queue.after(
            0.75, [&] { ran << "second"; }, nullptr);
        device.queue.advance(0.75);
        QCOMPARE(ran, (QStringList{"first", "second"}));
        device.queue.advance(0.75);
        QCOMPARE(ran.last(), QStringLiteral("nested"));
    }

    void repeatingTickMovesTheClockAndStopsWhenCancelled()
    {
        TestDevice device;
        const QDateTime start = device.clock.now();
        QList<qint64> seen;
        const auto tick = device.queue.every(
            1.0, [&] { seen << start.secsTo(device.clock.now()); }, nullptr);
        // The clock is moved to each due time before the tick runs, so it reads 1, 2 and 3.
        // Jumping to 3.5 first would give 3 three times.
        device.queue.advance(3.5);
        QCOMPARE(seen, (QList<qint64>{1, 2, 3}));
        device.queue.cancel(tick);
        device.queue.advance(5);
        QCOMPARE(seen.size(), 3);
        // 3.5 + 5 is 8.5 seconds, and secsTo drops the fraction. The clock moved on although
        // nothing was queued any more.
        QCOMPARE(start.secsTo(device.clock.now()), qint64(8));
    }

    void alertsAreRecordedAndAnsweredByIndex()
    {
        TestDevice device;
        int answered = -1;
        device.alerts.show("Invalid Hunt Code", "Invalid Hunt Code. Please try again.");
        // The returned id is also the alert's position in records, and the handler is given the
        // index of the chosen button, here 1 for "Yes".
        const int id = device.alerts.show("Reset Quest?", "Warning", {"No", "Yes"},
                                          [&](int index) { answered = index; });
        QCOMPARE(device.alerts.count(), 2);
        QCOMPARE(device.alerts.records()[0].buttons, QStringList{"Okay"});
        device.alerts.answer(id, 1);
        device.alerts.answer(id, 0); // a second tap on a dismissed alert does nothing
        QCOMPARE(answered, 1);
    }

    void workOfADestroyedContextNeverRunsAndIsReleased()
    {
        TestDevice device;
        QStringList ran;
        // Owned by the handlers only: use_count tells whether they still hold it.
        const auto held = std::make_shared<int>(0);
        auto screen = std::make_unique<QObject>();
        auto other = std::make_unique<QObject>();
        const int alert = device.alerts.show(
            "Reset Quest?", "Warning", {"No", "Yes"}, [&, held](int) { ran << "alert"; },
            screen.get());
        device.queue.after(
            0.5, [&, held] { ran << "after"; }, screen.get());
        device.queue.every(
            1.0, [&, held] { ran << "tick"; }, screen.get());
        // Would be due at 1, 2 and 3 s in the advance below, yet is noted once, because ending the
        // context also ends the repetition from inside its own callback.
        device.queue.every(
            1.0,
            [&] {
                ran << "other";
                other.reset(); // a tick may end its own context
            },
            other.get());
        device.queue.after(
            0.5, [&] { ran << "kept"; }, nullptr);
        // The local pointer plus one copy each in the alert, the single shot and the repeating
        // work.
        QCOMPARE(held.use_count(), 4);

        screen.reset();
        QCOMPARE(held.use_count(), 1);
        QVERIFY(!device.alerts.holdsHandler(alert));
        device.alerts.answer(alert, 1);
        device.queue.advance(3);
        QCOMPARE(ran, (QStringList{"kept", "other"}));
        QCOMPARE(device.queue.pending(), 0);
        QVERIFY(device.alerts.records()[alert].dismissed); // the alert itself still closes

        // A repeat of a waiting alert whose owner went hears its answer in the owner's place.
        auto second = std::make_unique<QObject>();
        const int waiting = device.alerts.show(
            "Uh oh", "Gone", {"Okay"}, [&](int) { ran << "gone"; }, second.get());
        second.reset();
        auto third = std::make_unique<QObject>();
        // The same title, text and buttons while the alert still waits return its id instead of a
        // new alert. The first owner is gone, so this handler takes the empty place.
        QCOMPARE(device.alerts.show(
                     "Uh oh", "Gone", {"Okay"}, [&](int) { ran << "repeat"; }, third.get()),
                 waiting);
        // Now the place is held by a living owner, so this handler is not kept.
        QCOMPARE(device.alerts.show("Uh oh", "Gone", {"Okay"}, [&](int) { ran << "dropped"; }),
                 waiting);
        device.alerts.answer(waiting, 0);
        QCOMPARE(ran.last(), QStringLiteral("repeat"));
        QVERIFY(!ran.contains("gone") && !ran.contains("dropped"));
    }

    void answeredAlertsAndFinishedWorkLetGoOfTheirContext()
    {
        auto context = std::make_unique<QObject>();
        {
            TestDevice device;
            QStringList ran;
            const auto held = std::make_shared<int>(0);
            const int alert = device.alerts.show(
                "Points", "10", {"Okay"}, [&, held](int) { ran << "alert"; }, context.get());
            device.queue.after(
                0.5, [&, held] { ran << "after"; }, context.get());
            device.alerts.answer(alert, 0);
            device.queue.advance(1);
            QCOMPARE(ran, (QStringList{"alert", "after"}));
            // Answering the alert and running the work released both handlers, although their
            // context is still alive.
            QCOMPARE(held.use_count(), 1);
            const auto tick = device.queue.every(
                1.0, [&] { ran << "tick"; }, context.get());
            device.queue.cancel(tick);
            device.queue.advance(2);
            QCOMPARE(ran.size(), 2);
        }
        // Alerts and queue went first: the context's end reaches neither.
        context.reset();
    }

    void preferencesSurviveAReopen()
    {
        TestDevice device;
        QCOMPARE(device.preferences.string("teamName"), std::nullopt);
        // An absent number reads as 0, so unlike text and dates it cannot be told apart from a
        // stored 0.
        QCOMPARE(device.preferences.integer("questHours"), qint64(0));
        QCOMPARE(device.preferences.date("timerDate"), std::nullopt);

        const QDateTime end = QDateTime(QDate(2026, 12, 18), QTime(11, 30, 0, 250), Qt::UTC);
        device.preferences.setString("teamName", QStringLiteral("Rock 'n' Roll = 100%"));
        device.preferences.setInteger("questHours", 3);
        device.preferences.setDate("timerDate", end);
        device.preferences.setString("logoName", QString());
        device.preferences.synchronize();

        // Read through a second object, after synchronize, so the values come from what was stored
        // and not from the first object's memory.
        const Preferences again = device.reopenPreferences();
        QCOMPARE(again.string("teamName"), QStringLiteral("Rock 'n' Roll = 100%"));
        QCOMPARE(again.integer("questHours"), qint64(3));
        QCOMPARE(again.date("timerDate"), end);
        QCOMPARE(again.string("logoName"), QString()); // empty text is not absence
        QVERIFY(again.string("logoName").has_value());

        device.preferences.setString("teamName", std::nullopt);
        device.preferences.synchronize();
        QCOMPARE(device.reopenPreferences().string("teamName"), std::nullopt);
    }

    // Storing what is already there leaves the file as it is (start-up stores "None" on every
    // launch); any other value, an empty one where none was, or a removal is written.
    void anUnchangedValueDoesNotRewriteTheFile()
    {
        TestDevice device;
        device.preferences.setString("timerExpired", QStringLiteral("None"));
        device.preferences.synchronize();
        const QString path = device.preferencesPath();
        // Another writer's copy: an unneeded rewrite would put our own content back.
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        file.write("\n; left alone\n");
        file.close();
        // If the file could not be read, this would be empty and differ from the later content,
        // which holds at least the appended line.
        const QByteArray before = [&] {
            QFile read(path);
            return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
        }();

        device.preferences.setString("timerExpired", QStringLiteral("None"));
        device.preferences.synchronize();
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), before);

        device.preferences.setString("teamName", QString());
        device.preferences.setString("timerExpired", QStringLiteral("No"));
        device.preferences.synchronize();
        const Preferences again = device.reopenPreferences();
        QCOMPARE(again.string("timerExpired"), QStringLiteral("No"));
        // Compared as an optional: an absent key would give nullopt, which is not equal to an
        // empty text.
        QCOMPARE(again.string("teamName"), QString());
        device.preferences.remove("teamName");
        device.preferences.synchronize();
        QCOMPARE(device.reopenPreferences().string("teamName"), std::nullopt);
    }

    // The parser skips blanks, takes one sign, then digits up to the first other character. No
    // digits give 0, and the result is held within the 32-bit range although the type is qint64.
    void leadingInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value");
        QTest::newRow("plain") << "12" << qint64(12);
        QTest::newRow("blanks and sign") << "  -3x" << qint64(-3);
        QTest::newRow("plus") << "+7" << qint64(7);
        QTest::newRow("no number") << "abc" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("sign alone") << "-" << qint64(0);
        QTest::newRow("inner blank stops") << "1 2" << qint64(1);
        QTest::newRow("32-bit top") << "2147483647" << qint64(2147483647);
        QTest::newRow("32-bit bottom") << "-2147483648" << qint64(-2147483648);
        QTest::newRow("one above saturates") << "2147483648" << qint64(2147483647);
        QTest::newRow("one below saturates") << "-2147483649" << qint64(-2147483648);
        QTest::newRow("huge saturates") << "99999999999999999999999" << qint64(2147483647);
        QTest::newRow("huge negative saturates")
            << "-99999999999999999999999x" << qint64(-2147483648);
        // Blanks beyond ASCII count as blanks, in text and in UTF-8 bytes alike.
        QTest::newRow("no-break space") << QString::fromUtf8("\u00a0\u20034") << qint64(4);
        // The accented letter is two bytes in UTF-8, neither of them a digit, so text and bytes
        // stop at the same place.
        QTest::newRow("accent stops") << QString::fromUtf8("5\u00e9") << qint64(5);
        QTest::newRow("accent first") << QString::fromUtf8("\u00e95") << qint64(0);
    }
    void leadingInteger()
    {
        QFETCH(QString, text);
        QFETCH(qint64, value);
        // The :: is needed: inside the class the name means this test slot, which hides the free
        // function.
        QCOMPARE(::leadingInteger(text), value);
        QCOMPARE(::leadingInteger(QByteArrayView(text.toUtf8())), value);
    }

    void settingsLayering()
    {
        QProcessEnvironment environment;
        environment.insert("LARKWAY_QUEST_SERVER", "http://127.0.0.1:9000/quests");
        // Names a file that does not exist, and loading still reports no error.
        environment.insert("LARKWAY_CONFIG", "/nonexistent/larkway.conf");
        QString error;
        Settings settings =
            Settings::load({"larkway", "--screen-height", "480", "--documents", "/tmp/lw-docs"},
                           environment, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // A slash is added at the end; without it, resolving a relative name against the base
        // would replace "quests" instead of going below it.
        QCOMPARE(settings.questServerBase, QUrl("http://127.0.0.1:9000/quests/"));
        QCOMPARE(settings.screenHeight, 480);
        QCOMPARE(settings.documentsFolder, QStringLiteral("/tmp/lw-docs"));

        settings =
            Settings::load({"larkway", "--quest-server", "not an address"}, environment, &error);
        QVERIFY(error.contains("not an address"));
    }
};

QTEST_GUILESS_MAIN(PlatformTest)
#include "tst_platform.moc"
