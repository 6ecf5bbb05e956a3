/*
 * Checks how a drawing leaves the app through Twitter or Facebook: the text that goes with it, the
 * alerts when it cannot go, the web address it becomes and the sheet that sends it. Tests that
 * start at the drawing screen build a ChallengeShell, open one challenge and tap a share button,
 * then read what the shell's device recorded. By default a recording share takes the sheet; two
 * tests put a real DesktopShare in its place, and others call DesktopShare directly. The probe
 * tests advance the device's queue for simulated time and also run the event loop for real
 * sockets.
 */
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QUrlQuery>

#include <QtTest>
#include <optional>

#include "app/PreferenceKeys.h"
#include "app/TimePopUp.h"
#include "challenges/DrawingScreen.h"
#include "common/ChallengeShell.h"
#include "common/QuestServerProcess.h"
#include "common/RecordingAlbum.h"
#include "common/ScreenDrivers.h"
#include "media/DrawingCanvas.h"
#include "media/Sharing.h"
#include "ui/DesktopShare.h"
#include "ui/WaitPrompt.h"

namespace {

// The tap goes to row 0, so the shell must hold no earlier challenge, or the screen opened may be
// another one. The app owns the returned screen and destroys it when the player leaves.
DrawingScreen* openDrawing(ChallengeShell& shell, const QString& description = "Do it.")
{
    shell.addChallenge("draw", "Sketch", description);
    shell.showList();
    shell.tapRow(0);
    return shell.topAs<DrawingScreen>();
}

// Draws one stroke from (30, 30) to (90, 70). Its midpoint is (60, 50), the pixel that the share
// text test expects to be black, so moving either end means moving that check too.
void scribble(QWidget* canvas)
{
    QTest::mousePress(canvas, Qt::LeftButton, {}, {30, 30});
    QTest::mouseMove(canvas, {90, 70});
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, {90, 70});
}

// The alert texts are compared whole, so any change of wording in the app has to be made here as
// well.
const QString tweetUnavailable =
    "You can't send a tweet right now. Make sure your device has an internet connection and you "
    "have at least one Twitter account setup";
const QString postUnavailable =
    "You can't post a message right now. Make sure your device has an internet connection and "
    "you have at least one Facebook account setup";

} // namespace

// QtTest runs each private slot as a test. A slot whose name ends in _data fills a table, and its
// partner of the same name runs once for each row.
class SharingTest : public QObject {
    Q_OBJECT

private slots:
    void theShareTextKeepsTheDescriptionAsStored_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "draw a cat."
                               << "https://larkway.example/"
                               << "#Larkway - What do you think? I had to draw a cat.\n"
                                  "Posted from Larkway (larkway.example)";
        QTest::newRow("markup and \\' kept")
            << "<b>draw</b> the host\\'s hat & 100%"
            << "http://www.larkway.example:8080/a/b?c=d"
            << "#Larkway - What do you think? I had to <b>draw</b> the host\\'s hat & 100%\n"
               "Posted from Larkway (www.larkway.example)";
    }
    void theShareTextKeepsTheDescriptionAsStored()
    {
        QFETCH(QString, description);
        QFETCH(QString, site);
        QFETCH(QString, text);
        QCOMPARE(Sharing::shareText(description, QUrl(site)), text);

        // The same from the drawing screen's button, with the drawing attached.
        ChallengeShell shell;
        // The screen takes the site from the device's settings, so the row's address has to be
        // there for the sheet's text to match the one built directly above.
        shell.device.settings.productSite = QUrl(site);
        DrawingScreen* screen = openDrawing(shell, description);
        scribble(drive(screen).canvas());
        drive(screen).tapTwitter();
        QCOMPARE(shell.device.share.sheets.size(), 1);
        const RecordingShare::Sheet& sheet = shell.device.share.sheets.first();
        QCOMPARE(sheet.service, Share::Service::Twitter);
        QCOMPARE(sheet.text, text);
        // The picture is measured in device pixels: a canvas of 300 by 200 at a pixel ratio of 2
        // must give an image of 600 by 400.
        QCOMPARE(sheet.image.size(), drive(screen).canvas()->size() * screen->devicePixelRatioF());
        QCOMPARE(sheet.image.pixelColor(60, 50), QColor(Qt::black));
        QCOMPARE(shell.device.alerts.count(), 0);
    }

    // The first two rows fail both conditions at once and expect only the drawing message, which
    // fixes the order of the checks. The other rows fail one condition each.
    void theMissingPictureIsToldBeforeTheUnavailableNetwork_data()
    {
        QTest::addColumn<bool>("twitter");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        const QString draw = "You have to draw something first!";
        QTest::newRow("tweet, nothing drawn, no network")
            << true << false << false << "Nothing to tweet" << draw;
        QTest::newRow("post, nothing drawn, no network")
            << false << false << false << "Nothing to post" << draw;
        QTest::newRow("tweet, nothing drawn")
            << true << false << true << "Nothing to tweet" << draw;
        QTest::newRow("tweet, no network") << true << true << false << "Sorry" << tweetUnavailable;
        QTest::newRow("post, no network") << false << true << false << "Sorry" << postUnavailable;
    }
    void theMissingPictureIsToldBeforeTheUnavailableNetwork()
    {
        QFETCH(bool, twitter);
        QFETCH(bool, drawn);
        QFETCH(bool, available);
        QFETCH(QString, title);
        QFETCH(QString, message);
        ChallengeShell shell;
        if (!available)
            shell.device.share.available.clear();
        DrawingScreen* screen = openDrawing(shell);
        if (drawn)
            scribble(drive(screen).canvas());
        QTest::mouseClick(twitter ? drive(screen).button("btnTwitter")
                                  : drive(screen).button("btnFacebook"),
                          Qt::LeftButton);
        // Exactly one alert: going on to check the network after reporting the missing drawing
        // would raise a second and fail here.
        QCOMPARE(shell.device.alerts.count(), 1);
        QCOMPARE(shell.device.alerts.last()->title, title);
        QCOMPARE(shell.device.alerts.last()->message, message);
        QCOMPARE(shell.device.alerts.last()->buttons, QStringList{"OK"});
        QVERIFY(shell.device.share.sheets.isEmpty());
    }

    void timeUpDoesNotBlockSharing()
    {
        ChallengeShell shell;
        // Stored and synchronized before the screen opens, so the hunt is already over when the
        // player starts to draw.
        shell.device.preferences.setString(Key::timerExpired, HuntState::expired);
        shell.device.preferences.synchronize();
        DrawingScreen* screen = openDrawing(shell);
        scribble(drive(screen).canvas());
        drive(screen).tapFacebook();
        QCOMPARE(shell.device.share.sheets.size(), 1);
        QCOMPARE(shell.device.share.sheets.first().service, Share::Service::Facebook);
        QVERIFY(!drive(shell.delegate).timePopUp());
    }

    void theWebShareAddressCarriesTheTextPercentEncoded()
    {
        Settings settings;
        settings.productSite = QUrl("https://larkway.example/");
        // Building an address needs the settings alone, so the network access, the album and the
        // function that opens addresses are left empty.
        const DesktopShare share(settings, nullptr, nullptr, {});
        // The text is full of characters that mean something in a query: a bare & would start a
        // second key, a bare # would cut the rest off as a fragment, and % would start an escape.
        const QString text =
            Sharing::shareText("<i>sing</i> & dance #1 = 100% \\'fun\\'?", settings.productSite);

        const QUrl tweet = share.webShareUrl(Share::Service::Twitter, text);
        QVERIFY(tweet.isValid());
        QCOMPARE(tweet.host(), "twitter.com");
        QCOMPARE(tweet.path(), "/intent/tweet");
        const QUrlQuery tweetQuery(tweet);
        QCOMPARE(tweetQuery.queryItems().size(), 1); // nothing in the text makes a second key
        QCOMPARE(tweetQuery.queryItemValue("text", QUrl::FullyDecoded), text);
        const QByteArray encoded = tweet.toEncoded();
        // Decoding alone would not notice a raw = or ? in the value, since both read back the
        // same, so the encoded bytes are checked too. For example, the line break before "Posted"
        // must be %0A and the \' pair %5C%27.
        for (const char* part : {"%23Larkway", "%0APosted", "%26", "%3D", "%25", "%5C%27", "%3F"})
            QVERIFY2(encoded.contains(part), part);

        // Facebook's address carries two values: the product site in u and the whole share text in
        // quote.
        const QUrlQuery post(share.webShareUrl(Share::Service::Facebook, text));
        QCOMPARE(post.queryItemValue("u", QUrl::FullyDecoded), "https://larkway.example/");
        QCOMPARE(post.queryItemValue("quote", QUrl::FullyDecoded), text);
    }

    void shareAddressesAreSettings()
    {
        // An empty environment is passed so that variables set on the machine running the test do
        // not stand in for the defaults.
        const Settings defaults = Settings::load({"larkway"}, QProcessEnvironment());
        QCOMPARE(defaults.twitterShare, "https://twitter.com/intent/tweet?text={text}");
        QCOMPARE(defaults.facebookShare,
                 "https://www.facebook.com/sharer/sharer.php?u={url}&quote={text}");

        QProcessEnvironment environment;
        // The path does not exist, so no configuration file supplies a value here. That must not
        // count as an error, as the check on the error string shows.
        environment.insert("LARKWAY_CONFIG", "/nonexistent/larkway.conf");
        environment.insert("LARKWAY_TWITTER_SHARE", "https://share.example/t?m={text}");
        QString error;
        // One address comes from the environment and the other from the command line, so a single
        // load covers both sources.
        const Settings set = Settings::load({"larkway", "--facebook-share="}, environment, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(set.twitterShare, "https://share.example/t?m={text}");
        QVERIFY(set.facebookShare.isEmpty()); // given empty: switched off

        // Only a web page is opened in the browser.
        Settings::load({"larkway", "--twitter-share=file:///etc/passwd?{text}"}, environment,
                       &error);
        QVERIFY(error.startsWith("Not a web share address"));
    }

    void aNetworkIsAvailableWhenConfiguredAndOnline()
    {
        QuestServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        TestDevice device;
        device.settings.reachabilityHost = server.baseUrl();
        DesktopShare share(device.settings, &device.http, nullptr, {});
        // Turns the callback into a return value by running the event loop until it fires, for at
        // most 5 s. "no answer" is kept apart from "no", so a callback that never comes cannot
        // pass for an offline network.
        auto available = [&share](Share::Service service) {
            std::optional<bool> answer;
            share.checkAvailable(service, nullptr, [&answer](bool yes) { answer = yes; });
            if (!QTest::qWaitFor([&answer] { return answer.has_value(); }, 5000))
                return QStringLiteral("no answer");
            return *answer ? QStringLiteral("yes") : QStringLiteral("no");
        };
        QCOMPARE(available(Share::Service::Twitter), "yes");
        QCOMPARE(available(Share::Service::Facebook), "yes");

        // The setting changes after the share was built and the next answers follow it, so
        // DesktopShare must go on reading the caller's settings and not a copy taken at
        // construction.
        device.settings.facebookShare.clear(); // switched off
        QCOMPARE(available(Share::Service::Twitter), "yes");
        QCOMPARE(available(Share::Service::Facebook), "no");
        // compose refuses a switched-off service by itself, so a caller that skips checkAvailable
        // gets Unavailable and no sheet.
        QCOMPARE(share.compose(Share::Service::Facebook, "x", QImage(4, 4, QImage::Format_ARGB32),
                               nullptr),
                 Share::Result::Unavailable);

        // Twitter's address is still set, so only the failed probe can turn the earlier "yes" into
        // "no".
        server.stop();
        QCOMPARE(available(Share::Service::Twitter), "no");
    }

    // A probe host that takes the connection and never answers: the window goes on under the
    // wait prompt, further taps are ignored, and after 10 s the network counts as unavailable.
    void aSilentProbeHostNeitherBlocksNorHangs()
    {
        // The server listens, but nothing here reads from a connection or writes to one, so the
        // probe's request goes out and no reply comes back.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        ChallengeShell shell;
        shell.device.settings.reachabilityHost =
            QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()));
        DesktopShare share(shell.device.settings, &shell.device.http, &shell.device.album, {});
        // Takes the place of the recording share, so the tap runs the real probe. The opener is
        // left empty because this test must never reach the point of sending.
        shell.device.platform.share = &share;
        DrawingScreen* screen = openDrawing(shell);
        scribble(drive(screen).canvas());

        QElapsedTimer tap;
        tap.start();
        drive(screen).tapTwitter();
        QVERIFY(tap.elapsed() < 2000); // returned at once, not after a time-out
        auto prompt = [screen] { return screen->findChild<WaitPrompt*>(); };
        QVERIFY(prompt() && prompt()->isVisible());
        drive(screen).tapTwitter();
        QCOMPARE(screen->findChildren<WaitPrompt*>().size(), 1);
        // Waits until the connection has really reached the server before the clock moves, so that
        // the time-out below ends a probe that is under way.
        QTRY_VERIFY(silent.hasPendingConnections());

        // The queue's clock is simulated, so no ten real seconds pass. At 9.9 s nothing may have
        // been reported; 0.2 s more makes 10.1 s, just past the limit.
        shell.device.queue.advance(9.9);
        QVERIFY(shell.device.alerts.count() == 0);
        shell.device.queue.advance(0.2);
        QTRY_COMPARE(shell.device.alerts.count(), 1);
        QCOMPARE(shell.device.alerts.last()->title, "Sorry");
        QCOMPARE(shell.device.alerts.last()->message, tweetUnavailable);
        QTRY_VERIFY(!prompt());
        QVERIFY(!shell.delegate->window()->findChild<ComposeSheet*>());
    }

    // Leaving while the probe runs: its answer goes nowhere.
    void leavingDuringTheProbeDropsItsAnswer()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        ChallengeShell shell;
        shell.device.settings.reachabilityHost =
            QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()));
        DesktopShare share(shell.device.settings, &shell.device.http, &shell.device.album, {});
        shell.device.platform.share = &share;
        // The QPointer turns null when the screen is destroyed, which lets the loop below stop and
        // the test prove that the screen has gone.
        QPointer<DrawingScreen> screen = openDrawing(shell);
        scribble(drive(screen).canvas());
        drive(screen).tapFacebook();
        screen->backButtonTapped();
        // Moves both kinds of time, since queued work needs the simulated clock and deferred
        // deletion needs the event loop. At most 20 steps of 0.5 s are taken.
        for (int i = 0; i < 20 && screen; ++i) {
            shell.device.queue.advance(0.5);
            QTest::qWait(10);
        }
        QVERIFY(!screen);
        // Even if the screen went after the first 0.5 s step, 11 s more passes the probe's 10 s
        // limit, so a time-out that still reported to anyone would have shown by now.
        shell.device.queue.advance(11);
        QTest::qWait(50);
        QVERIFY(!shell.device.alertTitles().contains("Sorry"));
        QVERIFY(!shell.delegate->window()->findChild<ComposeSheet*>());
    }

    void theComposeSheetSendsTheEditedTextAndSavesThePicture()
    {
        ChallengeShell shell;
        QList<QUrl> opened;
        // The opener collects the addresses in a list, so no browser starts. The network access
        // can be null because compose is called directly, without a probe.
        DesktopShare share(shell.device.settings, nullptr, &shell.device.album,
                           [&opened](const QUrl& url) { opened << url; });
        QWidget* window = shell.delegate->window();
        QImage picture(40, 30, QImage::Format_ARGB32);
        picture.fill(Qt::red);

        // Cancel: nothing saved, nothing opened.
        QCOMPARE(share.compose(Share::Service::Twitter, "Hello", picture, shell.top()),
                 Share::Result::Presented);
        // The sheet is looked up under the delegate's window, although compose was handed the top
        // screen.
        auto* sheet = window->findChild<ComposeSheet*>();
        QVERIFY(sheet && sheet->isVisible());
        QCOMPARE(sheet->geometry(), window->rect()); // over the whole window
        QCOMPARE(sheet->text(), "Hello");
        // The key goes to the text field, so the sheet has to react to Escape even while the
        // player is typing.
        QTest::keyClick(sheet->txtMessage, Qt::Key_Escape);
        QTRY_VERIFY(!window->findChild<ComposeSheet*>());
        QVERIFY(opened.isEmpty());
        QVERIFY(shell.device.album.saved.isEmpty());

        // A refused picture keeps the sheet, and the player can send again.
        shell.device.album.failWith = "No room";
        share.compose(Share::Service::Twitter, "Hello", picture, shell.top());
        sheet = window->findChild<ComposeSheet*>();
        QTest::mouseClick(sheet->btnSend, Qt::LeftButton);
        QTRY_VERIFY(sheet->lblStatus->text().contains("No room"));
        // The picture is saved before the address is opened, so a refused save must leave the list
        // empty. The button stays enabled because the same sheet is used to send again.
        QVERIFY(opened.isEmpty());
        QVERIFY(sheet->btnSend->isEnabled());

        shell.device.album.failWith.clear();
        // Selects "Hello" so that typing replaces it; otherwise the new words would join the old
        // text and the comparison below would fail.
        sheet->txtMessage->selectAll();
        QTest::keyClicks(sheet->txtMessage, "Look at this");
        QTest::mouseClick(sheet->btnSend, Qt::LeftButton);
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(QUrlQuery(opened.first()).queryItemValue("text", QUrl::FullyDecoded),
                 "Look at this");
        QCOMPARE(shell.device.album.saved.size(), 1);
        // The cancelled sheet and the refused save added nothing, so the one saved picture comes
        // from the last send, and it must equal the original pixel for pixel.
        QCOMPARE(shell.device.album.saved.first(), picture);
        QTRY_VERIFY(!window->findChild<ComposeSheet*>());
    }
};

// Supplies main(). The class is declared in this source file, so the code moc generates for it has
// to be included here too.
QTEST_MAIN(SharingTest)
#include "tst_sharing.moc"
