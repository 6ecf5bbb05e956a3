/*
 * Runs the organiser program in processes of its own and drives the app's screens in this one
 * against it. One run writes the demo hunt's code images to a temporary folder, and a second
 * serves the same hunt to a shell whose settings point at it. The quest code is scanned and a team
 * named first, then the challenge codes, and last a photo is sent and looked for in the board's
 * state. Queue time is advanced by hand, while decoding and server replies are waited for in real
 * time.
 */
#include <QtTest>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "challenges/PhotoScreen.h"
#include "common/ChallengeShell.h"
#include "common/ScreenDrivers.h"
#include "common/ServerProcess.h"
#include "media/PhotoPicker.h"

namespace {

const QString demo = QStringLiteral(LARKWAY_SOURCE_DIR "/tools/quest-server/demo");

// Scans a code image from the home screen, as a player without a camera does.
bool scanImage(ChallengeShell& shell, const QString& path)
{
    // The home screen must be on top of the first navigation controller on entry, as the cast's
    // result is used directly.
    auto* home =
        qobject_cast<HomeScreen*>(shell.delegate->navigationControllerAt(0)->topViewController());
    home->scanButtonTapped();
    ReaderScreen* reader = shell.hunt.scanner.reader();
    if (!reader || !reader->isPresented())
        return false;
    // Attached before the file is opened, so a codesRead emitted during that call is counted too.
    QSignalSpy read(reader, &ReaderScreen::codesRead);
    reader->openImageFile(path);
    QDeadlineTimer deadline(5000);
    // A hint also ends the wait, so an image that gives one instead of a code returns false
    // without using up the five seconds.
    while (read.isEmpty() && reader->hint().isEmpty() && !deadline.hasExpired())
        QTest::qWait(5);
    shell.device.queue.advance(0.75); // the reader's second close
    return read.count() == 1;
}

// The board's state with the organiser's key, which serve printed on its Board line.
QByteArray boardState(ServerProcess& server)
{
    server.waitForLine("Board: ");
    const QStringList board = server.lines().filter(QRegularExpression("^Board: "));
    // Takes all that follows the first "?key=": a line ending in "?key=abc" gives "abc".
    const QString key = board.isEmpty() ? QString() : board.first().section("?key=", 1);
    Http http;
    return http.get(server.url().resolved(QUrl("board/state?key=" + key)), 1 << 20).body;
}

} // namespace

// The demo hunt as an organiser runs it: its sheet's code images scanned by the app against the
// served event, and a team's photo arriving on the board under its challenge's title.
class OrganisedHuntTest : public QObject {
    Q_OBJECT

private slots:
    void aPrintedCodesPhotoArrivesOnTheBoard()
    {
        // Declared first and so destroyed last, after the server whose root lies inside it.
        QTemporaryDir folder;
        const QString codes = folder.filePath("codes");
        QProcess sheet;
        sheet.setWorkingDirectory(demo);
        sheet.start(QStringLiteral(LARKWAY_ORGANISER), {"sheet", "demo.toml", "--images", codes});
        QVERIFY(sheet.waitForFinished(60000));
        QCOMPARE(sheet.exitCode(), 0);

        ServerProcess server;
        QVERIFY2(server.start(QStringLiteral(LARKWAY_ORGANISER),
                              {"serve", demo + "/demo.toml", "--root", folder.filePath("served"),
                               "--port", "0"}),
                 qPrintable(server.error()));

        ChallengeShell shell;
        shell.device.settings.questServerBase = server.url();
        shell.device.settings.reachabilityHost = server.url();
        QVERIFY(scanImage(shell, codes + "/02-quest-code.png"));
        shell.device.queue.advance(0.75);
        auto* home = qobject_cast<HomeScreen*>(
            shell.delegate->navigationControllerAt(0)->topViewController());
        auto* prompt = drive(home).teamNamePrompt();
        QVERIFY(prompt);
        // The ampersand must reach the board unchanged, since the state is searched below for the
        // name with a plain "&".
        drive(prompt).enterName("Night & Owls");
        prompt->okayTapped();
        shell.device.queue.advance(1.5);

        // The printed challenges are challenges of their own beside the feed's: each is listed
        // once.
        for (const char* image : {"03-trivia-statue-riddle.png", "04-photo-duck-pond.png",
                                  "05-action-hop-race.png", "06-drawing-oak-leaf.png"}) {
            QVERIFY2(scanImage(shell, codes + '/' + image), image);
            QVERIFY(shell.device.alerts.last());
            QVERIFY2(shell.device.alerts.last()->message.endsWith("added to the challenge list."),
                     image);
            // count() - 1 is the index of the alert just checked through last().
            shell.device.alerts.answer(shell.device.alerts.count() - 1, 0);
        }
        shell.showList();
        QStringList shown = shell.shownTexts();
        for (const char* title : {"Statue Riddle", "Duck Pond", "Hop Race", "Oak Leaf",
                                  "Bridge Riddle", "Fountain Selfie", "Sing Along", "Treasure Map"})
            QVERIFY2(shown.contains(title), title);
        // removeDuplicates returns how many entries it dropped, so 0 means no text in the list
        // appears twice.
        QCOMPARE(shown.removeDuplicates(), 0);

        shell.tapRow(int(shell.shownTexts().indexOf("Duck Pond")));
        auto* screen = shell.topAs<PhotoScreen>();
        QVERIFY(screen);
        QImage picture(1200, 900, QImage::Format_RGB32);
        picture.fill(Qt::darkYellow);
        const QString path = folder.filePath("picked.png");
        QVERIFY(picture.save(path));
        screen->takePicture();
        QVERIFY(screen->picker() && screen->picker()->isPresented());
        screen->picker()->openImageFile(path);
        // The picker must have closed before queue time moves on by the screen's delay.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->picker()->isPresented(), 20000);
        shell.device.queue.advance(PhotoScreen::delay);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isComposing(), 20000);

        // Each retry fetches the state afresh, as the photo arrives in another process.
        QTRY_VERIFY_WITH_TIMEOUT(boardState(server).contains("\"name\":\"Night & Owls\""), 30000);
        const QByteArray state = boardState(server);
        QVERIFY2(state.contains("\"challenge\":\"Duck Pond\""), state.constData());
        // The match is case-sensitive and includes the space, so the "challenge" key passes but a
        // title such as "Challenge 4" fails.
        QVERIFY2(!state.contains("Challenge "), state.constData());
    }
};

QTEST_MAIN(OrganisedHuntTest)
#include "tst_organisedhunt.moc"
