/*
 * Runs the drawing challenge end to end against a local quest server: the hunt is loaded, a map is
 * drawn with the mouse and saved, and the reopened drawing is shared. Unlike the tests that use
 * the shell's own album, it writes real files through QtAlbum, into a folder under the shell's
 * root. The share object gets a callback that collects addresses, so no browser opens and the test
 * can read the address that would have been visited. Album and share must be in place before the
 * steps that use them.
 */
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QUrlQuery>
#include <QtTest>

#include <cmath>

#include "app/PreferenceKeys.h"
#include "challenges/DrawingScreen.h"
#include "common/ChallengeShell.h"
#include "common/CodeImages.h"
#include "common/QuestServerProcess.h"
#include "common/ScreenDrivers.h"
#include "common/Screenshots.h"
#include "media/DrawingCanvas.h"
#include "platform/qt/QtAlbum.h"
#include "scan/ReaderScreen.h"
#include "scan/ScannerControl.h"
#include "ui/DesktopShare.h"

namespace {

// Rounds each point to whole units and needs at least one. The first point is sent twice, as the
// press and as a move to the same place, which adds nothing to the line.
void drag(QWidget* canvas, const QList<QPointF>& points)
{
    QTest::mousePress(canvas, Qt::LeftButton, {}, points.first().toPoint());
    for (const QPointF& point : points)
        QTest::mouseMove(canvas, point.toPoint());
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, points.last().toPoint());
}

// A treasure map: a winding path, a pond, trees and the X.
void drawMap(DrawingScreen* screen)
{
    DrawingCanvas* canvas = drive(screen).canvas();
    drive(screen).tapPencil(7);
    QList<QPointF> path;
    // The path runs from (20, 200) to about (260, 40): at i = 60 the height is 200 - 150 + 18 *
    // sin(10), or 40.2. That is the middle of the X drawn at the end, so the path leads to the
    // treasure.
    for (int i = 0; i <= 60; ++i)
        path << QPointF(20 + i * 4, 200 - i * 2.5 + 18 * std::sin(i / 6.0));
    drag(canvas, path);
    drive(screen).tapPencil(6);
    QList<QPointF> pond;
    // 40 steps of pi / 20 make one full turn, so the last point meets the first at (120, 70) and
    // the outline closes. The crowns below do the same in 20 steps of pi / 10.
    for (int i = 0; i <= 40; ++i)
        pond << QPointF(80 + 40 * std::cos(i * M_PI / 20), 70 + 22 * std::sin(i * M_PI / 20));
    drag(canvas, pond);
    drive(screen).tapPencil(4);
    for (QPoint tree : {QPoint(190, 60), QPoint(215, 80), QPoint(240, 55), QPoint(40, 140)}) {
        QList<QPointF> crown;
        for (int i = 0; i <= 20; ++i)
            crown << QPointF(tree) +
                         QPointF(9 * std::cos(i * M_PI / 10), 9 * std::sin(i * M_PI / 10));
        drag(canvas, crown);
        QTest::mouseClick(canvas, Qt::LeftButton, {}, tree);
    }
    // The X comes last so that its strokes lie over the end of the path.
    drive(screen).tapPencil(2);
    drag(canvas, {QPointF(250, 30), QPointF(270, 50)});
    drag(canvas, {QPointF(270, 30), QPointF(250, 50)});
}

} // namespace

class DrawingDemoTest : public QObject {
    Q_OBJECT

private slots:
    // The demo event's drawing challenge: drawn with the mouse, saved, marked in the list, and
    // shared through the compose sheet to the browser.
    void theDemoDrawingIsDrawnSavedAndShared()
    {
        QuestServerProcess server(demoFolder);
        QVERIFY2(server.start(), qPrintable(server.error()));
        ChallengeShell shell;
        // The real album, over a Pictures folder of the test's own.
        QtAlbum album(shell.device.root.filePath("Pictures/Larkway"));
        shell.device.platform.album = &album;
        // Reads the folder again at each call, so the counts before and after sharing can be
        // compared. Only PNG files directly in the album folder are counted.
        auto albumFiles = [&album] {
            return QDir(album.folder()).entryList({"*.png"}, QDir::Files);
        };
        QList<QUrl> opened;
        DesktopShare share(shell.device.settings, &shell.device.http, &album,
                           [&opened](const QUrl& url) { opened << url; });
        shell.device.platform.share = &share;
        QVERIFY(shell.startDemoHunt(server));

        shell.showList();
        // The row is looked up by its text because the demo hunt decides the order. indexOf()
        // gives -1 when the text is missing, and the check after it stops the test before that is
        // used as a row.
        const int map = int(shell.shownTexts().indexOf("Treasure Map"));
        QVERIFY(map >= 0);
        shell.tapRow(map);
        auto* screen = shell.topAs<DrawingScreen>();
        QVERIFY(screen);
        drawMap(screen);
        saveScreenshot(shell.delegate->window(), "challenge-draw-568");

        drive(screen).tapSave();
        // Waits up to about a second for the album to report and the screen to close. The loop
        // ends quietly on a timeout, and the comparison after it is what fails.
        for (int i = 0; i < 200 && shell.top() != shell.list(); ++i) {
            QTest::qWait(5);
            shell.settle();
        }
        QCOMPARE(shell.top(), shell.list());
        QCOMPARE(shell.list()->cellForRow(map).mark, "check.png");
        QCOMPARE(albumFiles().size(), 1);

        // Opened again, the drawing is back and goes to Twitter.
        shell.tapRow(map);
        screen = shell.topAs<DrawingScreen>();
        QVERIFY(!drive(screen).canvas()->isEmpty());
        drive(screen).tapTwitter();
        // Once the probe has answered.
        QTRY_VERIFY(shell.delegate->window()->findChild<ComposeSheet*>());
        auto* sheet = shell.delegate->window()->findChild<ComposeSheet*>();
        const QString text = "#Larkway - What do you think? I had to Draw a map of the park with "
                             "an X where the treasure is.\nPosted from Larkway (larkway.example)";
        QCOMPARE(sheet->text(), text);
        saveScreenshot(shell.delegate->window(), "share-compose-568");
        QTest::mouseClick(sheet->btnSend, Qt::LeftButton);
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.first().host(), "twitter.com");
        // The text holds a "#", spaces and a line break. An unescaped "#" would start the fragment
        // and cut the query short, so getting the full text back shows it was encoded properly.
        QCOMPARE(QUrlQuery(opened.first()).queryItemValue("text", QUrl::FullyDecoded), text);
        // One file from Save and one more written while sharing.
        QCOMPARE(albumFiles().size(), 2); // the picture to attach
        QCOMPARE(shell.device.alerts.count(), 0);
    }
};

QTEST_MAIN(DrawingDemoTest)
#include "tst_drawingdemo.moc"
