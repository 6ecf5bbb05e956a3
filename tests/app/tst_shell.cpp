/*
 * Launches the app shell on a simulated device and checks what a start sets up: the layout, fonts,
 * tabs, countdown label, stored flags, leftover files and shipped assets. A test that launches the
 * app first prepares its own TestDevice (screen height, preferences, files or screens), then
 * builds an LWAppDelegate on that device's platform and launches it, because the launch acts on
 * what it finds there. Application states are then passed in by hand, and seconds go by when the
 * test advances the device's queue, not by waiting. Results are read back from the delegate, its
 * widgets, the preferences and the folders.
 */
#include <QLabel>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "app/LWAppDelegate.h"
#include "app/PlaceholderScreen.h"
#include "app/PreferenceKeys.h"
#include "app/ScreenIdentifiers.h"
#include "app/TimePopUp.h"
#include "common/ScreenDrivers.h"
#include "common/TestDevice.h"
#include "platform/qt/QtAlbum.h"
#include "ui/AppFonts.h"
#include "ui/ImageNamed.h"
#include "ui/NavigationController.h"
#include "ui/Storyboard.h"
#include "ui/TabBarController.h"

// Qt Test runs each private slot as a test of its own; a slot whose name ends in _data fills the
// table for the slot of the same name, which then runs once per row.
class ShellTest : public QObject {
    Q_OBJECT

private slots:
    void theLayoutFollowsTheScreenHeight_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("labelY");
        // labelY is the top of the 70 pixel high countdown label. The tall layout keeps it 105
        // above the bottom edge at both heights (568 - 463 and 667 - 562), the short one 106 (480
        // - 374).
        QTest::newRow("480") << 480 << "Storyboard_iPhone35" << 374;
        QTest::newRow("568") << 568 << "Storyboard_iPhone4Plus" << 463;
        QTest::newRow("667 uses the tall layout") << 667 << "Storyboard_iPhone4Plus" << 562;
    }

    void theLayoutFollowsTheScreenHeight()
    {
        QFETCH(int, height);
        QFETCH(QString, layout);
        QFETCH(int, labelY);
        TestDevice device;
        // The height must be in the settings before the launch, which chooses the storyboard
        // layout and sizes the window by it.
        device.settings.screenHeight = height;
        LWAppDelegate delegate(device.platform);
        QVERIFY(delegate.applicationDidFinishLaunchingWithOptions());

        QCOMPARE(device.storyboard.layoutName(), layout);
        QCOMPARE(delegate.window()->size(), QSize(320, height));
        QCOMPARE(drive(delegate).lblCountdown()->geometry(), QRect(110, labelY, 100, 70));
        QCOMPARE(delegate.tabBarController()->geometry(), QRect(0, 0, 320, height));
        // The tab bar takes the bottom 49 pixels, so the label reaches into it: at height 480 the
        // bar starts at 431 and the label ends at 374 + 70 = 444.
        QCOMPARE(delegate.tabBarController()->tabBar()->geometry(), QRect(0, height - 49, 320, 49));
    }

    void theTwoFaceNamesResolveToTheSystemFonts()
    {
        // No delegate is launched in this test, so it registers the faces itself before asking for
        // them.
        AppFonts::registerFonts();
        // One real family per name, so that Qt looks for fallbacks only for missing glyphs.
        const QFont header = AppFonts::font(AppFonts::header, 20);
        QCOMPARE(header.families().size(), 1);
        // QFontInfo tells the family Qt really matched, while QFont::family() only repeats the one
        // asked for, so a missing font shows up here.
        QCOMPARE(QFontInfo(header).family(), QStringLiteral("Bebas Neue"));
        QCOMPARE(header.pixelSize(), 20);
        QCOMPARE(QFontInfo(AppFonts::font(AppFonts::body, 13)).family(),
                 QStringLiteral("Roboto Slab"));
        // Pages name the faces in their style sheets: the names resolve there too.
        QCOMPARE(QFontInfo(QFont(AppFonts::header)).family(), QStringLiteral("Bebas Neue"));
        QCOMPARE(QFontInfo(QFont(AppFonts::body)).family(), QStringLiteral("Roboto Slab"));
    }

    void theCountdownLabelLiesOverEveryTab()
    {
        TestDevice device;
        LWAppDelegate delegate(device.platform);
        delegate.applicationDidFinishLaunchingWithOptions();
        QLabel* label = drive(delegate).lblCountdown();
        TabBarController* tabs = delegate.tabBarController();
        QCOMPARE(label->parentWidget(), tabs);
        // Qt paints sibling widgets in the order of the children list, so the last child lies on
        // top.
        QCOMPARE(tabs->children().last(), label); // above the tab content and the bar
        QCOMPARE(label->text(), QStringLiteral("...."));
        QCOMPARE(label->alignment(), Qt::AlignCenter);
        // Only the family is compared, so the size of 1 passed here has no effect; the real size
        // is checked on its own.
        QCOMPARE(label->font().family(), AppFonts::font(AppFonts::header, 1).family());
        QCOMPARE(label->font().pixelSize(), 20);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        // Nothing under the version before a hunt; once one runs, the label on every tab.
        for (int tab = 0; tab < 3; ++tab) {
            tabs->setSelectedIndex(tab);
            // isVisible() also needs every parent to be shown. That holds for the later check too,
            // which passes only with the window and the tab controller on screen.
            QVERIFY(!label->isVisible());
        }
        delegate.startCodeScanned(1, 0);
        // The queue has not been advanced since the hunt began, so no tick has replaced the dots
        // yet.
        QCOMPARE(label->text(), QStringLiteral("...."));
        for (int tab = 0; tab < 3; ++tab) {
            tabs->setSelectedIndex(tab);
            QVERIFY(label->isVisible());
        }
    }

    // Writes killed half-way leave their temporary files in the documents and album folders:
    // the next start removes them, but not one another running copy still writes, nor any
    // other file.
    void aStartRemovesWhatKilledWritesLeft()
    {
        TestDevice device;
        QTemporaryDir pictures;
        QtAlbum album(pictures.path());
        // The platform keeps a plain pointer to the album, which is declared before the delegate
        // and so outlives it.
        device.platform.album = &album;
        const auto put = [](const QString& folder, const QString& name) {
            QFile file(QDir(folder).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'x'));
        };
        // Both names have the full pattern: the prefix ".larkway-", six characters and the ending
        // ".part".
        const QStringList left = {".larkway-a1B2c3.part", ".larkway-zzzzzz.part"};
        // Each name is spared for its own reason: the first fits the pattern but will be locked,
        // the second has another ending, the third and fourth lack the prefix, and "toolong1" has
        // eight characters where six are expected.
        const QStringList others = {".larkway-held00.part", ".larkway-notes.txt", "12.png",
                                    "photo.part", ".larkway-toolong1.part"};
        for (const QString& folder : {device.documentsPath(), pictures.path()}) {
            for (const QString& name : left + others)
                put(folder, name);
        }
        // Another copy of the app, still writing this one.
        const int held = ::open(
            QFile::encodeName(QDir(pictures.path()).filePath(".larkway-held00.part")).constData(),
            O_RDWR);
        QVERIFY(held >= 0);
        // A flock lock belongs to the open file, not to the process, so this descriptor can play
        // another running copy within the same test. It must be taken before the launch and held
        // until the folders have been compared.
        QCOMPARE(::flock(held, LOCK_EX), 0);

        LWAppDelegate delegate(device.platform);
        delegate.applicationDidFinishLaunchingWithOptions();
        const auto names = [](const QString& folder) {
            // The names start with a dot, so QDir lists them only with the Hidden flag. Found and
            // expected names are sorted the same way, which keeps the comparison free of QDir's
            // own order.
            QStringList found = QDir(folder).entryList(QDir::Files | QDir::Hidden);
            found.sort();
            return found;
        };
        QStringList documentsLeft = others;
        // Only the copy in the album folder is locked. The file of the same name in the documents
        // folder has no writer, so the start removes it.
        documentsLeft.removeOne(".larkway-held00.part");
        documentsLeft.sort();
        QStringList picturesLeft = others;
        picturesLeft.sort();
        // Whole lists are compared, so a file wrongly removed fails the test and so does one the
        // start adds.
        QCOMPARE(names(device.documentsPath()), documentsLeft);
        QCOMPARE(names(pictures.path()), picturesLeft);
        ::close(held);
    }

    void aFirstStartLeavesNoHuntAndNoTick()
    {
        TestDevice device;
        LWAppDelegate delegate(device.platform);
        delegate.applicationDidFinishLaunchingWithOptions();
        delegate.applicationDidBecomeActive();
        // The flag takes three values in these tests: "None" with no hunt running, "No" while one
        // counts down and "Yes" once it has expired.
        QCOMPARE(device.reopenPreferences().string(Key::timerExpired), QStringLiteral("None"));
        QVERIFY(!delegate.isCountingDown());
        // With nothing queued, the five seconds that follow have no tick to run and the label
        // keeps its dots.
        QCOMPARE(device.queue.pending(), 0);
        device.queue.advance(5.0);
        QCOMPARE(drive(delegate).countdown(), QStringLiteral("...."));
    }

    void aStoredHuntResumesOneSecondAfterStart()
    {
        TestDevice device;
        // An end date in the future together with the flag "No" is what a hunt still running
        // leaves behind.
        device.preferences.setDate(Key::timerDate, device.clock.now().addSecs(3600));
        device.preferences.setString(Key::timerExpired, QStringLiteral("No"));
        device.preferences.synchronize();

        LWAppDelegate delegate(device.platform);
        delegate.applicationDidFinishLaunchingWithOptions();
        // The launch alone puts the flag to "None"; becoming active picks the hunt up again and
        // sets it back to "No". Both steps are needed, in this order.
        QCOMPARE(device.preferences.string(Key::timerExpired), QStringLiteral("None"));
        delegate.applicationStateChanged(Qt::ApplicationActive); // the platform makes it active
        QCOMPARE(device.preferences.string(Key::timerExpired), QStringLiteral("No"));
        QCOMPARE(drive(delegate).countdown(), QStringLiteral("...."));
        QVERIFY(
            drive(delegate).lblCountdown()->isVisible()); // the resumed hunt shows its countdown
        device.queue.advance(1.0);
        // The hunt had 3600 seconds left; one second later 3599 remain, which is 59 minutes and 59
        // seconds.
        QCOMPARE(drive(delegate).countdown(), QStringLiteral("00:59:59"));
    }

    void onlyHiddenOrSuspendedStopTheTick()
    {
        TestDevice device;
        LWAppDelegate delegate(device.platform);
        delegate.applicationDidFinishLaunchingWithOptions();
        delegate.applicationStateChanged(Qt::ApplicationActive);
        // Two minutes. The queue stands still during the loops below, so all 120 seconds are left
        // when they end.
        delegate.startCodeScanned(0, 2);
        // Tries all four pairs of a state that stops the tick and one that starts it again.
        for (const auto away : {Qt::ApplicationHidden, Qt::ApplicationSuspended}) {
            for (const auto back : {Qt::ApplicationActive, Qt::ApplicationInactive}) {
                delegate.applicationStateChanged(away);
                QVERIFY(!delegate.isCountingDown());
                delegate.applicationStateChanged(back); // shown again, focused or not
                QVERIFY(delegate.isCountingDown());
            }
        }
        // Another window taking the focus is not the background: the hunt counts down to its end.
        delegate.applicationStateChanged(Qt::ApplicationInactive);
        device.queue.advance(60);
        QCOMPARE(drive(delegate).countdown(), QStringLiteral("00:01:00"));
        delegate.applicationStateChanged(Qt::ApplicationActive);
        delegate.applicationStateChanged(Qt::ApplicationInactive);
        // A second tick could be queued if becoming active or inactive started the countdown
        // without regard to one already running.
        QCOMPARE(device.queue.pending(), 1); // never more than one tick
        // The second 60 seconds use up the 120, which ends the hunt while the application is still
        // only inactive.
        device.queue.advance(60);
        QCOMPARE(drive(delegate).countdown(), QStringLiteral("Expired"));
        QCOMPARE(device.preferences.string(Key::timerExpired), QStringLiteral("Yes"));
    }

    void minimisingTheWindowStopsTheTick()
    {
        TestDevice device;
        LWAppDelegate delegate(device.platform);
        delegate.applicationDidFinishLaunchingWithOptions();
        delegate.followApplicationState();
        delegate.applicationStateChanged(Qt::ApplicationActive);
        delegate.startCodeScanned(1, 0);
        QVERIFY(delegate.isCountingDown());
        // No state is passed in by hand after this, so the stop has to come from minimising the
        // window itself.
        delegate.window()->showMinimized();
        QVERIFY(!delegate.isCountingDown());
    }

    void staleFlagsFromAnEarlierRunAreCleared_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("left showing") << "Yes"
                                      << "No";
        QTest::newRow("closed") << "No"
                                << "No";
        // An empty text in this table stands for a key that holds no value.
        QTest::newRow("never written") << ""
                                       << "";
    }

    void staleFlagsFromAnEarlierRunAreCleared()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        TestDevice device;
        // Both flags get the same starting value; std::nullopt leaves the key without one.
        for (const QString& key : {Key::timePopUpStatus, Key::teamPromptPresent})
            device.preferences.setString(key, before.isEmpty() ? std::nullopt
                                                               : std::optional<QString>(before));
        device.preferences.synchronize();
        LWAppDelegate delegate(device.platform);
        delegate.applicationDidFinishLaunchingWithOptions();
        const Preferences stored = device.reopenPreferences();
        // An absent value reads as an empty text here, so the last row checks that the launch does
        // not turn an unset flag into "No".
        for (const QString& key : {Key::timePopUpStatus, Key::teamPromptPresent})
            QCOMPARE(stored.string(key).value_or(QString()), after);

        delegate.showTimePopUp(); // no longer blocked
        QVERIFY(drive(delegate).timePopUp());
    }

    void theTabsHoldThreeStacksWithTheirLook()
    {
        TestDevice device;
        LWAppDelegate delegate(device.platform);
        delegate.applicationDidFinishLaunchingWithOptions();
        TabBarController* tabs = delegate.tabBarController();
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->selectedIndex(), 0);
        const QStringList roots{ScreenId::first, ScreenId::second, ScreenId::third};
        const QStringList images{"scannew", "challengesnew", "pointsnew"};
        for (int tab = 0; tab < 3; ++tab) {
            NavigationController* stack = delegate.navigationControllerAt(tab);
            QVERIFY(stack);
            QCOMPARE(stack->viewControllers().size(), 1);
            // No screen was registered on this device, so each tab's root is a placeholder
            // carrying the identifier of the screen it stands for.
            QVERIFY(qobject_cast<PlaceholderScreen*>(stack->topViewController()));
            QCOMPARE(stack->topViewController()->objectName(), roots[tab]);
            // File names are built from the base name: the first tab shows "scannew.png" when
            // selected and "scannewgray.png" otherwise.
            QCOMPARE(tabs->item(tab).selectedImage.toImage(),
                     imageNamed(images[tab] + ".png").toImage());
            QCOMPARE(tabs->item(tab).unselectedImage.toImage(),
                     imageNamed(images[tab] + "gray.png").toImage());
        }
        QCOMPARE(tabs->backgroundImage().toImage(), imageNamed("footer.png").toImage());
        QCOMPARE(tabs->selectionIndicatorImage().toImage(), imageNamed("empty.png").toImage());
        QCOMPARE(tabs->titleFont().family(), AppFonts::font(AppFonts::header, 1).family());
        QCOMPARE(tabs->titleFont().pixelSize(), 12);
        QCOMPARE(tabs->titleColor(false), QColor(224, 224, 224));
        QCOMPARE(tabs->titleColor(true), QColor(Qt::white));
    }

    void aRegisteredScreenReplacesItsPlaceholder()
    {
        TestDevice device;
        QPointer<QWidget> made;
        Platform* given = nullptr;
        // Registered before the launch, so that the factory is in place when the tab is built. It
        // records the platform it receives and the widget it makes for the checks below.
        device.storyboard.registerScreen(ScreenId::second, [&](Platform& platform) -> QWidget* {
            given = &platform;
            made = new QWidget;
            return made.data();
        });
        LWAppDelegate delegate(device.platform);
        delegate.applicationDidFinishLaunchingWithOptions();
        QVERIFY(!made); // a hidden tab is built when it is first needed
        // Asking for the stack is enough to build the tab; it need not be selected first.
        NavigationController* stack = delegate.navigationControllerAt(1);
        QVERIFY(made);
        QCOMPARE(stack->topViewController(), made.data());
        QCOMPARE(given, &device.platform);
        QCOMPARE(made->objectName(), ScreenId::second);
        // The tab controller can be found from a screen inside it, and it tells which tab holds
        // that screen.
        QCOMPARE(TabBarController::of(made)->indexOf(made), 1);
        delegate.tabBarController()->setSelectedIndex(2);
        QCOMPARE(delegate.tabBarController()->indexOf(
                     delegate.navigationControllerAt(2)->topViewController()),
                 2);
        QCOMPARE(device.platform.delegate, &delegate);
    }

    void theNamedAssetsAreShipped()
    {
        const QStringList names{"scannew.png",
                                "scannewgray.png",
                                "challengesnew.png",
                                "challengesnewgray.png",
                                "pointsnew.png",
                                "pointsnewgray.png",
                                "footer.png",
                                "empty.png",
                                "times_up",
                                "lw_watermark.png",
                                "lw_logo.png",
                                "scan_start.png",
                                "scan_code.png",
                                "plus.png",
                                "minus.png",
                                "all1.png",
                                "all2.png",
                                "complete1.png",
                                "complete2.png",
                                "incomplete1.png",
                                "incomplete2.png",
                                "action.png",
                                "question.png",
                                "photo.png",
                                "bringback.png",
                                "draw.png",
                                "multiple_choice.png",
                                "checkin.png",
                                "check.png",
                                "uncheck.png",
                                "info.png",
                                "notepad_line.png",
                                "content_bg.png",
                                "header_bg.png",
                                "back.png"};
        for (const QString& name : names)
            QVERIFY2(!imageNamed(name).isNull(), qPrintable(name));
        QVERIFY(imageNamed("no_such_image.png").isNull());
        QCOMPARE(imageNamed("times_up").size(), QSize(210, 212));
        // The ":/" prefix names files built into the program as Qt resources. Only their presence
        // is checked, not that they play.
        for (const char* sound : {":/sounds/pageflip.mp3", ":/sounds/pageflipback.mp3"})
            QVERIFY(QFile::exists(QString::fromLatin1(sound)));
    }
};

// Supplies main() with the application object that must exist before any widget or pixmap is made.
QTEST_MAIN(ShellTest)
#include "tst_shell.moc"
