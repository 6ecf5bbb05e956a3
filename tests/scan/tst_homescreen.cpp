/*
 * Drives the whole app through its home screen, from a scanned code to the countdown, and checks
 * what the player sees and what is stored. Test functions build their own App, so preferences,
 * documents and the hunt database start fresh in each. A scan draws a code, saves it as a picture
 * and feeds it to the reader; the tests then look at preferences, database rows, alerts and
 * widgets. Delayed work runs when a test advances the device's queue by hand, while picture
 * decoding and prompt animation need real event-loop time, hence the QTRY checks and the polling
 * in scan().
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <functional>

#include "app/LWAppDelegate.h"
#include "app/PreferenceKeys.h"
#include "app/ScreenIdentifiers.h"
#include "challenges/TeamNameScreen.h"
#include "common/CodeImages.h"
#include "common/QuestRows.h"
#include "common/QuestServerProcess.h"
#include "common/ScreenDrivers.h"
#include "common/Screenshots.h"
#include "common/ServerProcess.h"
#include "common/TestDevice.h"
#include "hunt/Hunt.h"
#include "scan/ReaderScreen.h"
#include "scan/ScannerControl.h"
#include "scoring/AboutUsScreen.h"
#include "screens/AppScreens.h"
#include "screens/HomeScreen.h"
#include "ui/NavigationController.h"
#include "ui/TabBarController.h"
#include "ui/WaitPrompt.h"

namespace {

// Codes carry their record as lowercase hex of its UTF-8 bytes, so "Red" becomes "526564". The
// result is plain ASCII without pipes, percent signs or XML marks, so it can go into the feed
// unescaped.
QString hexOf(const QString& record)
{
    return QString::fromLatin1(record.toUtf8().toHex());
}

// Already in hex, so it goes straight to scan(); passing it to scanRecord() would encode it twice.
const QString startCode = QStringLiteral("73746172747c317c3330"); // start|1|30

// The placeholders are filled in startServerWithDemoFeed() with hex records. The answer belongs to
// the second code through CodeID 12, so the two IDs must stay equal.
const QByteArray demoFeed = R"(<?xml version="1.0"?>
<Quest>
  <Code><ID>11</ID><Content>%1</Content></Code>
  <Code><ID>12</ID><Content>%2</Content></Code>
  <Answer><CodeID>12</CodeID><AnswerID>1</AnswerID><AnswerContent>%3</AnswerContent></Answer>
</Quest>
)";

// The whole app on a fresh device: the shell with its tabs, the home screen in the first one.
struct App {
    // `before` readies the device as an earlier run left it.
    explicit App(int height = 568, const std::function<void(TestDevice&)>& before = {})
    {
        // Runs before launch, so the app finds these files and preferences as it starts. The hunt
        // member is already constructed at this point, since members are built before the
        // constructor body.
        if (before)
            before(device);
        // Set before the screens are registered and the app launched, because the expected
        // positions depend on it: the prompt's top is 568 / 2 - 150 = 134.
        device.settings.screenHeight = height;
        registerAppScreens(device.storyboard, hunt);
        delegate = std::make_unique<LWAppDelegate>(device.platform);
        delegate->applicationDidFinishLaunchingWithOptions();
        delegate->applicationDidBecomeActive();
        // Null when the first tab's top screen is not a HomeScreen. The pointer is borrowed, not
        // owned.
        home = qobject_cast<HomeScreen*>(delegate->navigationControllerAt(0)->topViewController());
    }

    // Opens the scanner and shows it a picture, as a player without a camera would.
    bool scan(const QImage& picture)
    {
        // Goes through the real button, so a scan fails here whenever the button declines to open
        // the reader, as it does while the team name prompt is up.
        home->scanButtonTapped();
        ReaderScreen* reader = hunt.scanner.reader();
        if (!reader || !reader->isPresented())
            return false;
        // The counter gives each picture in one App its own name, code1.png, then code2.png, so a
        // later scan cannot pick up an earlier picture.
        const QString path = device.root.filePath(QStringLiteral("code%1.png").arg(++pictures));
        CodeImages::savePng(picture, path);
        // The spy must be connected before the picture is opened, or a result emitted during
        // openImageFile() would be missed.
        QSignalSpy read(reader, &ReaderScreen::codesRead);
        reader->openImageFile(path);
        // Either the symbols arrive or the reader says the picture holds no code.
        QDeadlineTimer deadline(5000);
        // qWait() keeps the event loop running so that the result can be delivered; a plain sleep
        // would block it.
        while (read.isEmpty() && reader->hint().isEmpty() && !deadline.hasExpired())
            QTest::qWait(5);
        // A hint without symbols and a time-out both give false, and so would a signal emitted
        // twice.
        return read.count() == 1;
    }
    bool scanRecord(const QString& record) { return scan(CodeImages::qrCode(hexOf(record))); }

    // Looked up anew at each call and null when no prompt is up, so tests use it as a condition
    // too.
    TeamNameScreen* prompt() const { return drive(home).teamNamePrompt(); }

    // Needs the prompt to be up. A name that is refused leaves the prompt in place, so this can be
    // called again with another one.
    void confirmTeam(const QString& name)
    {
        drive(prompt()).enterName(name);
        prompt()->okayTapped();
        // These 0.3 s count towards the countdown: a test that advances another 0.7 s stands one
        // full second after the name.
        device.queue.advance(0.3);
    }

    // A running hunt started from a start code, with one trivia row.
    void startHunt()
    {
        // The order matters: the scan button does nothing until the team is named, so the trivia
        // code can be scanned only after confirmTeam(). QVERIFY and QCOMPARE return from the
        // function they stand in, which is why this helper returns void and a failure here does
        // not itself leave the calling test.
        QVERIFY(scan(CodeImages::qrCode(startCode)));
        confirmTeam(QStringLiteral("Night Owls"));
        QVERIFY(scanRecord(QStringLiteral("trivia|x|5|5|Bridge|What has keys?|12")));
        QCOMPARE(questRows(hunt.store.databasePath()).size(), 1);
    }

    void useServer(const QuestServerProcess& server)
    {
        // A quest code first probes the reachability host and then downloads from the quest
        // server, so both settings must point at the running server.
        device.settings.questServerBase = server.baseUrl();
        device.settings.reachabilityHost = server.baseUrl();
    }

    // The declaration order is needed: the hunt is built on the device's platform, and destruction
    // runs backwards, so the delegate goes first, then the hunt, and the device last.
    TestDevice device;
    Hunt hunt{device.platform};
    std::unique_ptr<LWAppDelegate> delegate;
    HomeScreen* home = nullptr;
    int pictures = 0;
};

// Serves a feed of two codes and one answer, with one picture under two logo names. The chain
// stops at the first step that fails and returns false; callers then print server.error().
bool startServerWithDemoFeed(QuestServerProcess& server)
{
    // All three values go into one arg() call, which replaces the placeholders in a single pass.
    // Feed and hex are ASCII, so the trip through Latin-1 loses nothing.
    const QByteArray feed =
        QString::fromLatin1(demoFeed)
            .arg(hexOf("trivia|x|5|5|Old Oak|How old is the oak?"),
                 hexOf("multi|x|10|10|Colours|Which colour is the door?"), hexOf("Red"))
            .toLatin1();
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    const QByteArray png = CodeImages::fileBytes(logo, "PNG");
    return server.start() && server.writeFeed("demo", feed) && server.writeLogo("logo.png", png) &&
           server.writeLogo("mark.png", png);
}

} // namespace

// The private slots are the test functions that Qt Test runs, and a slot ending in _data supplies
// the rows for its namesake. Where a test uses a server, it is declared before the App and
// therefore outlives it.
class HomeScreenTest : public QObject {
    Q_OBJECT

private slots:
    void aStartCodeImageStartsAHunt()
    {
        App app;
        QVERIFY(app.home);
        QCOMPARE(drive(app.home).scanButtonImage(), QStringLiteral("scan_start.png"));
        QVERIFY(app.scan(CodeImages::qrCode(startCode)));

        // The record start|1|30 gives the hours and then the minutes.
        QCOMPARE(app.device.preferences.integer(Key::questHours), qint64(1));
        QCOMPARE(app.device.preferences.integer(Key::questMins), qint64(30));
        // The button changes as soon as the code is read, although the countdown waits for the
        // team name.
        QCOMPARE(drive(app.home).scanButtonImage(), QStringLiteral("scan_code.png"));
        QCOMPARE(app.device.preferences.string(Key::teamPromptPresent), yes);
        QVERIFY(app.prompt());
        // Polled because the prompt slides in; the rectangle is its resting place, with its top at
        // 134 on a 568-high screen.
        QTRY_COMPARE(app.prompt()->geometry(), QRect(60, 568 / 2 - 150, 200, 200));
        QVERIFY(questRows(app.hunt.store.databasePath()).isEmpty());
        QCOMPARE(app.device.alerts.count(), 0);

        app.device.queue.advance(0.75); // the reader's second close request
        QVERIFY(!app.hunt.scanner.reader()->isPresented());
    }

    void theTeamNameStartsTheCountdown()
    {
        App app;
        QVERIFY(app.scan(CodeImages::qrCode(startCode)));
        // Five characters, one short of the minimum. "Badger" below has exactly six and passes, so
        // the pair pins the limit from both sides.
        app.confirmTeam(QStringLiteral("Owls5"));
        QCOMPARE(drive(app.prompt()).errors(),
                 QStringLiteral("Team name should be at least 6 characters!"));
        QVERIFY(!app.delegate->isCountingDown());

        app.confirmTeam(QStringLiteral("Badger"));
        QCOMPARE(app.device.preferences.string(Key::teamName), QStringLiteral("Badger"));
        QCOMPARE(app.device.preferences.string(Key::teamPromptPresent), no);
        QTRY_VERIFY(!app.prompt());
        QCOMPARE(app.device.preferences.string(Key::timerExpired), HuntState::running);
        // confirmTeam() already advanced 0.3 s, and 0.7 s more makes one second: 1 h 30 min then
        // reads 01:29:59. The time spent on the refused name does not count.
        app.device.queue.advance(0.7); // first tick one second after the name
        QCOMPARE(drive(app.delegate).countdown(), QStringLiteral("01:29:59"));
    }

    void theScanButtonWaitsForTheTeamName()
    {
        App app;
        QVERIFY(app.scan(CodeImages::qrCode(startCode)));
        // A QPointer turns null if the reader is destroyed, so a new reader placed at the same
        // address could not pass for the old one in the comparison below.
        QPointer<ReaderScreen> reader = app.hunt.scanner.reader();
        // Lets the reader finish closing, so that the check for a closed reader below tells
        // whether the button reopened it.
        app.device.queue.advance(0.75);
        app.home->scanButtonTapped();
        QCOMPARE(app.hunt.scanner.reader(), reader); // no new reader
        QVERIFY(!reader->isPresented());
    }

    // The demo event that `make run` serves, started from its printed quest code.
    void aQuestCodeDownloadsTheFeedThenPrompts()
    {
        QuestServerProcess server(
            QStringLiteral(LARKWAY_FIXTURES "/../../tools/quest-server/demo"));
        QVERIFY2(server.start(), qPrintable(server.error()));
        App app;
        app.useServer(server);
        QVERIFY(
            app.scanRecord(QStringLiteral("quest|1|30|demo|sp|demo_logo.png|demo_watermark.png")));
        // Right after the scan only the wait prompt is up; the download is still queued and runs
        // inside the next advance(), after which the team name prompt takes its place.
        QVERIFY(drive(app.home).waitPrompt());
        QVERIFY(!app.prompt());

        app.device.queue.advance(0.75);
        QVERIFY(!drive(app.home).waitPrompt());
        QVERIFY(app.prompt());
        // Counting the record's fields from zero, field 3 is the quest name, field 5 the host's
        // logo and field 6 the picture logo.
        QCOMPARE(app.device.preferences.string(Key::questName), QStringLiteral("demo"));
        QCOMPARE(app.device.preferences.string(Key::logoName), QStringLiteral("demo_logo.png"));
        QCOMPARE(app.device.preferences.string(Key::picLogoName),
                 QStringLiteral("demo_watermark.png"));
        QVERIFY(QFile::exists(app.device.documents.filePath("demo_logo.png")));
        QVERIFY(QFile::exists(app.device.documents.filePath("demo_watermark.png")));
        QVERIFY(drive(app.home).shows("imgHostedBy"));
        QVERIFY(!drive(app.home).shows("imgDefault"));
        QCOMPARE(drive(app.home).label("imgHostedBy")->height(), 117);

        const auto rows = questRows(app.hunt.store.databasePath());
        // The 11 codes here and the 3 answers below are what the demo folder's feed holds, so a
        // change to that feed must be matched in these numbers.
        QCOMPARE(rows.size(), 11);
        for (const QStringList& row : rows)
            QCOMPARE(row[9], QStringLiteral("Download"));
        QCOMPARE(answerRows(app.hunt.store.databasePath()).size(), 3);
        QCOMPARE(app.device.alerts.count(), 0);

        // Another tab and back while the prompt is up, as a new player did.
        app.delegate->tabBarController()->setSelectedIndex(2);
        app.delegate->tabBarController()->setSelectedIndex(0);
        app.confirmTeam(QStringLiteral("Night Owls"));
        QCOMPARE(app.device.preferences.string(Key::timerExpired), HuntState::running);
        QCOMPARE(drive(app.home).scanButtonImage(), QStringLiteral("scan_code.png"));
    }

    // The probe, logos and feed of one quest code share one time-out, so a server that answers
    // every request slowly holds the app for one time-out, not one per request.
    void aQuestCodesRequestsShareOneDeadline()
    {
        OddHttpServer odd;
        QVERIFY2(odd.start(), qPrintable(odd.error()));
        App app;
        // Each answer takes 1.5 s: two fit in the limit and three do not, each with 0.75 s to
        // spare (a busy machine needs it).
        app.device.http.setTimeout(std::chrono::milliseconds(3750));
        app.device.settings.reachabilityHost = odd.url("/pause/1500/");
        app.device.settings.questServerBase = odd.url("/pause/1500/");
        QElapsedTimer clock;
        // Started before the scan so that every request the code causes falls inside the measured
        // time.
        clock.start();
        QVERIFY(app.scanRecord(QStringLiteral("quest|1|30|demo|sp|first.png|second.png")));
        app.device.queue.advance(0.75);
        // A limit of its own per request would take up to four of them.
        QVERIFY2(clock.elapsed() < 2 * 3750, qPrintable(QString::number(clock.elapsed())));
        // The team name is asked for even though a logo and the feed ran out of time, and no alert
        // is raised; a failed probe, by contrast, refuses the code.
        QVERIFY(app.prompt());
        // The probe and the first logo fit inside it; the second logo and the feed do not.
        QCOMPARE(app.device.alertTitles(), QStringList{});
        QVERIFY(QFile::exists(app.device.documents.filePath("first.png")));
        // This shows that the limit is shared: the probe and first logo end at about 3.0 s, and
        // the second logo would need until 4.5 s, past the 3.75 s limit. With a limit of its own,
        // its 1.5 s answer would have arrived and been saved.
        QVERIFY(!QFile::exists(app.device.documents.filePath("second.png")));
        QVERIFY(odd.waitForLine("/pause/1500/QuestLogos/first.png"));
        QVERIFY(!odd.lines().join('\n').contains("QuestFeed.php 200"));
    }

    void aQuestCodeWithoutConnectionIsRefused()
    {
        App app;
        // Relies on nothing listening on port 1 of the local machine, so the probe fails without
        // any outside network.
        app.device.settings.reachabilityHost = QUrl("http://127.0.0.1:1/");
        QVERIFY(app.scanRecord(QStringLiteral("quest|1|0|demo")));
        QCOMPARE(app.device.alertTitles(), QStringList{"No Internet Connection"});
        QCOMPARE(drive(app.home).scanButtonImage(), QStringLiteral("scan_code.png"));
        QVERIFY(!app.prompt());
        // Shows that no download was queued.
        QCOMPARE(app.device.queue.pending(), 1); // only the reader's second close request
    }

    void answeringNoKeepsTheHunt()
    {
        App app;
        app.startHunt();
        // A start code read during a hunt does not take effect at once; it raises a question
        // first.
        QVERIFY(app.scanRecord(QStringLiteral("start|2|15")));
        QCOMPARE(app.device.alerts.last()->title, QStringLiteral("Reset Quest?"));
        QCOMPARE(app.device.alerts.last()->buttons, (QStringList{"No", "Yes"}));
        // The arguments are the alert's index, here the newest, and the button's index: 0 is "No"
        // and 1 is "Yes".
        app.device.alerts.answer(app.device.alerts.count() - 1, 0);

        QCOMPARE(questRows(app.hunt.store.databasePath()).size(), 1);
        QVERIFY(app.delegate->isCountingDown());
        QCOMPARE(app.device.preferences.string(Key::timerExpired), HuntState::running);
        // The preferences keep the running hunt's 1 hour, while the new code's 2 hours sit in
        // hunt.pending, where they have no effect unless the player answers "Yes".
        QCOMPARE(app.device.preferences.integer(Key::questHours), qint64(1));
        QCOMPARE(app.hunt.pending.hours, qint64(2));
        QCOMPARE(app.device.preferences.string(Key::logoName), QString());
        QCOMPARE(app.device.preferences.string(Key::picLogoName), QString());
    }

    void answeringYesAfterAStartCodeWipesTheHunt()
    {
        App app;
        app.startHunt();
        // Stands for a picture taken during the old hunt; the wipe must remove it along with the
        // rest of the documents folder.
        QFile photo(app.device.documents.filePath("1.png"));
        QVERIFY(photo.open(QIODevice::WriteOnly));
        photo.close();

        QVERIFY(app.scanRecord(QStringLiteral("start|2|15")));
        app.device.alerts.answer(app.device.alerts.count() - 1, 1);

        QVERIFY(!app.delegate->isCountingDown());
        // Only the database file is left, and the checks below show it with both tables present
        // but no rows.
        QCOMPARE(
            QDir(app.device.documentsPath()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
            QStringList{"sh.db"});
        QCOMPARE(tableNames(app.hunt.store.databasePath()), (QStringList{"LARKWAY", "LWANSWERS"}));
        QVERIFY(questRows(app.hunt.store.databasePath()).isEmpty());
        QCOMPARE(app.device.preferences.string(Key::timerExpired), HuntState::none);
        QCOMPARE(app.device.preferences.integer(Key::questHours), qint64(2));
        QCOMPARE(app.device.preferences.integer(Key::questMins), qint64(15));
        QCOMPARE(drive(app.home).scanButtonImage(), QStringLiteral("scan_code.png"));
        QVERIFY(app.prompt());

        app.confirmTeam(QStringLiteral("Night Owls"));
        // With the 0.3 s from confirmTeam() this is one second into the new hunt, so 2 h 15 min
        // reads 02:14:59.
        app.device.queue.advance(0.7);
        QCOMPARE(drive(app.delegate).countdown(), QStringLiteral("02:14:59"));
    }

    void answeringYesAfterAQuestCodeDownloadsAgain()
    {
        QuestServerProcess server;
        QVERIFY2(startServerWithDemoFeed(server), qPrintable(server.error()));
        App app;
        app.useServer(server);
        app.startHunt();

        // The record ends after the first logo, so the missing picture logo is stored as "None".
        // That word marks an absent name and must not be requested from the server as a file.
        QVERIFY(app.scanRecord(QStringLiteral("quest|0|45|demo|sn|logo.png")));
        QCOMPARE(app.device.preferences.string(Key::picLogoName), QStringLiteral("None"));
        app.device.alerts.answer(app.device.alerts.count() - 1, 1);
        QCOMPARE(app.device.preferences.string(Key::picLogoName), QStringLiteral("None"));
        QVERIFY(drive(app.home).waitPrompt());

        app.device.queue.advance(0.75);
        QVERIFY(server.waitForRequest("/QuestLogos/logo.png"));
        QVERIFY(!server.requests().join('\n').contains("None"));
        // Two rows are the feed's two codes; the trivia row from startHunt() went with the old
        // hunt.
        QCOMPARE(questRows(app.hunt.store.databasePath()).size(), 2);
        QVERIFY(app.prompt());
        QCOMPARE(app.device.preferences.integer(Key::questMins), qint64(45));
    }

    void onlyQrAndOtherCodesAreRead()
    {
        App app;
        // This symbology is not accepted, so scan() ends without symbols and no alert is raised.
        QVERIFY(!app.scan(CodeImages::interleaved2of5("12345678")));
        QCOMPARE(app.device.alerts.count(), 0);
        // The first picture gave no result, so the reader is closed here before the next scan
        // opens it again.
        app.hunt.scanner.dismissOverlayView();

        // An EAN-13 symbol is read, so scan() succeeds, but its digits are not a hunt record and
        // the app answers with an alert.
        QVERIFY(app.scan(CodeImages::ean13("400638133393")));
        QCOMPARE(app.device.alertTitles(), QStringList{"Invalid Hunt Code"});
    }

    // Restarted with a hunt running: the countdown resumes after the screen appeared.
    void aRunningHuntShowsOnTheScanButtonAfterARestart()
    {
        App app(568, [](TestDevice& device) {
            // The end time lies an hour ahead on the device's own clock, so the launch finds time
            // left and does not treat the hunt as over.
            device.preferences.setDate(Key::timerDate, device.clock.now().addSecs(3600));
            device.preferences.setString(Key::timerExpired, HuntState::running);
        });
        QCOMPARE(app.device.preferences.string(Key::timerExpired), HuntState::running);
        QCOMPARE(drive(app.home).scanButtonImage(), QStringLiteral("scan_code.png"));
    }

    // Hunt data that cannot be read is said at start; a start code begins afresh in a new file.
    void anUnreadableDatabaseIsSaidAndAStartCodeReplacesIt()
    {
        App app(568, [](TestDevice& device) {
            // Uses the name the app gives its own database, so the launch opens this text in its
            // place.
            QFile file(device.documents.filePath(QStringLiteral("sh.db")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a database " + QByteArray(2000, 'x'));
        });
        QCOMPARE(app.device.alertTitles(), QStringList{"Uh Oh!"});
        QVERIFY(app.device.alerts.last()->message.contains("cannot be read"));
        // The alert is answered before the hunt starts. startHunt() then checks that its trivia
        // row was stored, which needs a working database.
        app.device.alerts.answer(0, 0);
        app.startHunt();
        // Still one alert of this title, so the start code did not run into the unreadable data
        // again.
        QCOMPARE(app.device.alertTitles().count(QStringLiteral("Uh Oh!")), 1);
    }

    void theScanButtonShowsTheHuntState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("image");
        // The rows spell out the stored text instead of using the HuntState constants, so they
        // also pin the values kept in the preferences.
        QTest::newRow("running") << "No"
                                 << "scan_code.png";
        QTest::newRow("time is up") << "Yes"
                                    << "scan_start.png";
        QTest::newRow("no hunt") << "None"
                                 << "scan_start.png";
    }
    void theScanButtonShowsTheHuntState()
    {
        QFETCH(QString, state);
        QFETCH(QString, image);
        App app;
        app.device.preferences.setString(Key::timerExpired, state);
        // The preference was changed behind the screen's back; appearing again makes it read the
        // state anew.
        app.home->viewWillAppear();
        QCOMPARE(drive(app.home).scanButtonImage(), image);
    }

    void aStoredLogoShowsAtAppearance()
    {
        App app;
        // A 2:1 picture, so scaling it to 117 high gives the width of 234 expected below.
        QImage logo(100, 50, QImage::Format_RGB32);
        logo.fill(Qt::blue);
        QVERIFY(logo.save(app.device.documents.filePath("host.png")));
        app.device.preferences.setString(Key::logoName, QStringLiteral("host.png"));
        app.home->viewWillAppear();
        QVERIFY(drive(app.home).shows("lblHostedBy"));
        QVERIFY(drive(app.home).shows("imgHostedBy"));
        QCOMPARE(drive(app.home).label("imgHostedBy")->size(), QSize(234, 117)); // proportions kept

        // When the stored name has no file, the "hosted by" label still shows, but with the
        // default picture.
        App missing;
        missing.device.preferences.setString(Key::logoName, QStringLiteral("gone.png"));
        missing.home->viewWillAppear();
        QVERIFY(drive(missing.home).shows("lblHostedBy"));
        QVERIFY(!drive(missing.home).shows("imgHostedBy"));
        QVERIFY(drive(missing.home).shows("imgDefault"));

        // A refused name is never opened: one that leaves the documents folder, and one that
        // names a challenge's picture there.
        for (const QString& name : {QStringLiteral("../host.png"), QStringLiteral("12.png")}) {
            App refused;
            // Both files really exist as valid pictures, so the default picture can only mean that
            // the name was refused, not that loading failed.
            QVERIFY(logo.save(refused.device.root.filePath("host.png")));
            QVERIFY(logo.save(refused.device.documents.filePath("12.png")));
            refused.device.preferences.setString(Key::logoName, name);
            refused.home->viewWillAppear();
            QVERIFY(drive(refused.home).shows("lblHostedBy"));
            QVERIFY(!drive(refused.home).shows("imgHostedBy"));
            QVERIFY(drive(refused.home).shows("imgDefault"));
        }
    }

    // A tab switch while the team name prompt is up must not undo what the code set: the
    // countdown starts with the button showing the hunt.
    void theScanButtonKeepsTheHuntAcrossATabSwitchDuringThePrompt()
    {
        App app;
        QVERIFY(app.scan(CodeImages::qrCode(startCode)));
        app.device.queue.advance(0.75);
        QVERIFY(app.prompt());
        TabBarController* tabs = app.delegate->tabBarController();
        tabs->setSelectedIndex(1);
        tabs->setSelectedIndex(0);
        QVERIFY(app.home->isVisible());
        QCOMPARE(drive(app.home).scanButtonImage(), QStringLiteral("scan_code.png"));

        app.confirmTeam(QStringLiteral("Night Owls"));
        QCOMPARE(app.device.preferences.string(Key::timerExpired), HuntState::running);
        QCOMPARE(drive(app.home).scanButtonImage(), QStringLiteral("scan_code.png"));
        tabs->setSelectedIndex(1);
        tabs->setSelectedIndex(0);
        QCOMPARE(drive(app.home).scanButtonImage(), QStringLiteral("scan_code.png"));
    }

    void aSecondTeamNamePromptDoesNothing()
    {
        App app;
        QVERIFY(app.scan(CodeImages::qrCode(startCode)));
        QPointer<TeamNameScreen> first = app.prompt();
        QVERIFY(first);
        // Waits for the slide to end; otherwise the later geometry check could not tell a prompt
        // still moving from one that was slid in again.
        QTRY_COMPARE(first->geometry(), QRect(60, 568 / 2 - 150, 200, 200));
        drive(first).enterName(QStringLiteral("Night"));

        // Asks again while the prompt is up: the same object must stay, still the only one, with
        // the half-typed name kept.
        app.hunt.teamNamePrompt();
        QCOMPARE(app.prompt(), first.data());
        QCOMPARE(app.home->findChildren<TeamNameScreen*>().size(), 1);
        QCOMPARE(first->geometry(), QRect(60, 568 / 2 - 150, 200, 200)); // not slid in again
        QCOMPARE(drive(first).text("txtTeamName"), QStringLiteral("Night"));

        // Once the name is confirmed and the prompt gone, the next hunt may ask again.
        app.confirmTeam(QStringLiteral("Night Owls"));
        QTRY_VERIFY(!app.prompt());
        app.hunt.teamNamePrompt();
        // The first prompt may be destroyed by now, which leaves the QPointer null, so the result
        // is tested for null as well as for being a different object.
        QVERIFY(app.prompt() && app.prompt() != first.data());
    }

    // The hint under the logo says how to begin, then what to do while the hunt runs.
    void theHintFitsTheHuntState_data()
    {
        QTest::addColumn<int>("height");
        // The rows are screen heights; the shorter screen leaves less room for the hint.
        QTest::newRow("568") << 568;
        QTest::newRow("480") << 480;
    }
    void theHintFitsTheHuntState()
    {
        QFETCH(int, height);
        App app(height);
        app.delegate->window()->show();
        const QString before = drive(app.home).text("lblDemoBlurb");
        QVERIFY(before.contains(QStringLiteral("to begin")));
        saveScreenshot(app.delegate->window(), QStringLiteral("home-hint-before-%1").arg(height));

        app.startHunt();
        const QString during = drive(app.home).text("lblDemoBlurb");
        QVERIFY(during != before);
        QVERIFY(during.contains(QStringLiteral("Scan every Quest Code")));
        saveScreenshot(app.delegate->window(), QStringLiteral("home-hint-during-%1").arg(height));

        // The whole text fits its label.
        QLabel* hint = drive(app.home).label("lblDemoBlurb");
        // heightForWidth() gives the height the wrapped text needs at the label's present width,
        // so text that would be cut off fails here.
        QCOMPARE(hint->heightForWidth(hint->width()) <= hint->height(), true);

        // A hunt whose time is up asks for a new start again.
        app.device.preferences.setString(Key::timerExpired, HuntState::expired);
        app.home->viewWillAppear();
        QCOMPARE(drive(app.home).text("lblDemoBlurb"), before);
    }

    void theMenuAndItsPages()
    {
        App app;
        QCOMPARE(drive(app.home).text("lblVersion"), QStringLiteral("Version " LARKWAY_VERSION));
        app.home->menuButtonTapped();
        QCOMPARE(drive(app.home).menuButtonImage(), QStringLiteral("minus.png"));
        QVERIFY(drive(app.home).isVisible("btnAbout") && drive(app.home).isVisible("btnHost") &&
                drive(app.home).isVisible("btnSelf"));
        app.home->menuButtonTapped();
        QCOMPARE(drive(app.home).menuButtonImage(), QStringLiteral("plus.png"));
        // isHidden() reports the button's own state, whereas isVisible() would also be false
        // merely because a parent is not shown.
        QVERIFY(drive(app.home).button("btnAbout")->isHidden() &&
                drive(app.home).button("btnHost")->isHidden() &&
                drive(app.home).button("btnSelf")->isHidden());

        app.home->upcomingEventsButtonTapped();
        app.home->selfGuidedButtonTapped();
        QCOMPARE(app.device.alerts.records()[0].message,
                 QStringLiteral("See upcoming Larkway events."));
        QCOMPARE(app.device.alerts.records()[1].message,
                 QStringLiteral("Self guided Larkway scavenger hunts."));
        QCOMPARE(app.device.alertTitles(), (QStringList{"Coming Soon", "Coming Soon"}));

        NavigationController* stack = app.delegate->navigationControllerAt(0);
        app.home->aboutUsButtonTapped();
        // Advancing by zero runs what is already due, which is when the new page reaches the
        // stack; going back below needs the same step.
        app.device.queue.advance(0);
        QCOMPARE(stack->viewControllers().size(), 2);
        QCOMPARE(stack->topViewController()->objectName(), ScreenId::aboutUs);
        QCOMPARE(app.device.sounds.played.last(), QStringLiteral("pageflip.mp3"));

        auto* page = qobject_cast<AboutUsScreen*>(stack->topViewController());
        QVERIFY(page);
        page->backButtonTapped();
        app.device.queue.advance(0);
        QCOMPARE(stack->viewControllers().size(), 1);
        QCOMPARE(app.device.sounds.played.last(), QStringLiteral("pageflipback.mp3"));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(HomeScreenTest)
#include "tst_homescreen.moc"
