/*
 * Plays the drawing challenge through the program's own list, buttons and input events, then
 * checks what it left behind. Each test builds its own ChallengeShell, adds one "draw" challenge
 * and opens it as row 0, so no drawing or answer carries over between tests. Results are read in
 * up to four places: the canvas's pixels, the PNG named after the challenge's id, the ANSWER
 * column, and the album and alerts recorded by the shell's device. Saving ends in an album report
 * that arrives later, so tests that expect the list must let pending events run first.
 */
#include <QDir>
#include <QLabel>
#include <QPointingDevice>
#include <QPushButton>
#include <QTabletEvent>
#include <QtTest>

#include <cmath>

#include "app/PreferenceKeys.h"
#include "app/TimePopUp.h"
#include "challenges/DrawingScreen.h"
#include "common/ChallengeShell.h"
#include "common/FileSizeLimit.h"
#include "common/ScreenDrivers.h"
#include "common/Screenshots.h"
#include "media/DrawingCanvas.h"

namespace {

// Reads the answer straight from the database file over a connection of its own, so a test sees
// what was really written and not what a screen holds in memory. The text "null" is what an
// unanswered challenge gives in these tests; "(no row)" tells a missing record apart from it.
QString storedAnswer(const ChallengeShell& shell, qint64 id)
{
    Database db(shell.store.databasePath());
    Statement select(db, "SELECT ANSWER FROM LARKWAY WHERE ID = ?");
    select.bindInt64(1, id);
    return select.step() == Step::Row ? select.columnText(0) : QStringLiteral("(no row)");
}

// The stored drawing is named by the challenge's id alone, so id 3 gives 3.png in the documents
// folder. Tests use this path to check both that the file exists and that it does not.
QString imageFile(const ChallengeShell& shell, qint64 id)
{
    return QDir(shell.device.documentsPath()).filePath(QString::number(id) + ".png");
}

// Opens row 0, so the challenge under test has to be the first in the list. It can be called again
// after the screen has closed, and then hands back the screen now on top; a pointer from an
// earlier call should be replaced with the new one.
DrawingScreen* openDrawing(ChallengeShell& shell)
{
    shell.showList();
    shell.tapRow(0);
    return shell.topAs<DrawingScreen>();
}

// The finished drawing at a point of the canvas.
QColor shown(const DrawingCanvas* canvas, QPointF at)
{
    // Before anything is drawn the image may be null, which counts as transparent here. Otherwise
    // the point is scaled from canvas units to image pixels and rounded down: (100.5, 80.5) reads
    // pixel (100, 80) at scale 1 and (201, 161) at scale 2. Callers add the half so that they aim
    // at the middle of a pixel.
    const QImage& image = canvas->mainImage();
    if (image.isNull())
        return Qt::transparent;
    at *= image.devicePixelRatio();
    return image.pixelColor(int(std::floor(at.x())), int(std::floor(at.y())));
}

// Needs at least one point, as first() and last() are taken unchecked. With a single point mid(1)
// is empty, so only a press and a release at the same place are sent, which is how tap() makes a
// dot.
void stroke(QWidget* canvas, const QList<QPoint>& points)
{
    QTest::mousePress(canvas, Qt::LeftButton, {}, points.first());
    for (const QPoint& point : points.mid(1))
        QTest::mouseMove(canvas, point);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, points.last());
}

void tap(QWidget* canvas, QPoint at)
{
    stroke(canvas, {at});
}

// Lets the album report and the page flip that follows run; true once the list is on top.
bool closesToList(ChallengeShell& shell)
{
    // The loop gives up after 100 rounds of about 5 ms, roughly half a second. Tests also use the
    // false result to show that a screen stays open, and those spend the whole wait. If the list
    // is already on top, the loop body does not run at all.
    for (int i = 0; i < 100 && shell.top() != shell.list(); ++i) {
        QCoreApplication::processEvents();
        shell.settle();
        if (shell.top() != shell.list())
            QTest::qWait(5);
    }
    return shell.top() == shell.list();
}

// Taps Back and settles the shell, but does not wait for an album report that is still to come. A
// test can therefore look at the state in between, or call closesToList() afterwards.
void back(ChallengeShell& shell, DrawingScreen* screen)
{
    drive(screen).tapBack();
    shell.settle();
}

} // namespace

class DrawingTest : public QObject {
    Q_OBJECT

private slots:
    void aTapLeavesARoundDotInThePencilsColour_data()
    {
        QTest::addColumn<QList<int>>("tags");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("black at first") << QList<int>{} << QColor(0, 0, 0);
        QTest::newRow("grey") << QList<int>{1} << QColor(105, 105, 105);
        QTest::newRow("red") << QList<int>{2} << QColor(255, 0, 0);
        QTest::newRow("light green") << QList<int>{5} << QColor(102, 255, 0);
        QTest::newRow("brown") << QList<int>{7} << QColor(160, 82, 45);
        QTest::newRow("yellow") << QList<int>{9} << QColor(255, 255, 0);
        // Tag 6 sets the light blue, and the three that follow must leave it alone. If one of them
        // fell back to black or to another pencil, the colour compared at the end would differ.
        QTest::newRow("tags outside 0-9 change nothing")
            << QList<int>{6, 10, -1, 42} << QColor(51, 204, 255);
        QTest::newRow("eraser") << QList<int>{-100} << QColor(255, 255, 255);
        QTest::newRow("a pencil after the eraser") << QList<int>{-100, 3} << QColor(0, 0, 255);
    }
    void aTapLeavesARoundDotInThePencilsColour()
    {
        QFETCH(QList<int>, tags);
        QFETCH(QColor, colour);
        ChallengeShell shell;
        shell.addChallenge("draw", "Sketch");
        DrawingScreen* screen = openDrawing(shell);
        QVERIFY(screen);
        // Tags are applied in order, so the last valid one decides the colour. -100 stands for the
        // eraser button, and tags that match a pencil go through that pencil's button. The rest
        // have no button to tap, so they are handed to pencilPressed() directly.
        for (int tag : tags) {
            if (tag == -100)
                drive(screen).tapEraser();
            else if (tag >= 0 && tag < drive(screen).pencils().size())
                drive(screen).tapPencil(tag);
            else
                screen->pencilPressed(tag);
        }
        tap(drive(screen).canvas(), {100, 80});

        QCOMPARE(shown(drive(screen).canvas(), {100.5, 80.5}), colour); // opaque: opacity stays 1
        // Diameter 5: solid two points out, nothing four points out, round (not square).
        // Diameter 5 around the tapped point: the pixels within 2.2 are solid, those 3 out are
        // bare, and so are the corners a square dot would fill.
        for (QPointF pixel :
             {QPointF(101.5, 80.5), QPointF(98.5, 79.5), QPointF(100.5, 81.5), QPointF(99.5, 78.5)})
            QCOMPARE(shown(drive(screen).canvas(), pixel).alpha(), 255);
        // All five pixel centres lie about 3.54 from the tapped (100, 80), beyond the radius of
        // 2.5. The last two are 2.5 away on both axes at once, so a square brush of side 5 would
        // reach into those pixels and leave some alpha there.
        for (QPointF pixel : {QPointF(103.5, 80.5), QPointF(96.5, 79.5), QPointF(100.5, 83.5),
                              QPointF(102.5, 82.5), QPointF(97.5, 77.5)})
            QCOMPARE(shown(drive(screen).canvas(), pixel).alpha(), 0);
    }

    void everyControlFitsAboveTheCountdown_data()
    {
        QTest::addColumn<int>("height");
        QTest::newRow("480") << 480;
        QTest::newRow("568") << 568;
    }
    void everyControlFitsAboveTheCountdown()
    {
        QFETCH(int, height);
        ChallengeShell shell(height);
        shell.addChallenge("draw", "Sketch", "Draw the bandstand.");
        DrawingScreen* screen = openDrawing(shell);
        QWidget* window = shell.delegate->window();
        const QLabel* countdown = drive(shell.delegate).lblCountdown();
        // Positions are mapped to the window because the countdown and the drawing controls belong
        // to different parts of it. The label's first 20 units are left out of the check, so a
        // control may overlap that strip but not the text below it.
        const int countdownTop = countdown->mapTo(window, QPoint()).y() + 20; // its text's top
        QList<QWidget*> controls{drive(screen).canvas(),
                                 drive(screen).button("btnEraser"),
                                 drive(screen).button("btnReset"),
                                 drive(screen).button("btnSave"),
                                 drive(screen).button("btnTwitter"),
                                 drive(screen).button("btnFacebook")};
        for (QPushButton* pencil : drive(screen).pencils())
            controls << pencil;
        for (QWidget* control : controls) {
            const QRect frame(control->mapTo(window, QPoint()), control->size());
            // QRect::bottom() is the last row inside the rectangle, so the strict comparison lets
            // a control end directly above the text but not share a row with it. The object's name
            // is the failure message and tells which control is too low.
            QVERIFY2(frame.bottom() < countdownTop, qPrintable(control->objectName()));
            QVERIFY(screen->rect().contains(control->geometry()));
        }
        saveScreenshot(window, QStringLiteral("challenge-draw-empty-%1").arg(height));
    }

    void mousePenAndTouchStrokesJoinTheirPoints_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("mouse") << "mouse";
        QTest::newRow("touch") << "touch";
        QTest::newRow("pen") << "pen";
    }
    void mousePenAndTouchStrokesJoinTheirPoints()
    {
        QFETCH(QString, input);
        ChallengeShell shell;
        shell.addChallenge("draw", "Sketch");
        DrawingScreen* screen = openDrawing(shell);
        DrawingCanvas* canvas = drive(screen).canvas();
        // Two legs at a right angle: across from (20, 50) to (120, 50), then down to (120, 150).
        // All three inputs send just these points, so whatever is drawn between them comes from
        // the canvas joining them.
        const QList<QPoint> points{{20, 50}, {120, 50}, {120, 150}};
        if (input == "mouse") {
            stroke(canvas, points);
        } else if (input == "touch") {
            // The device is static so that it is registered once for the process. Each
            // touchEvent() temporary sends its event when it is destroyed at the end of its
            // statement, which makes four separate events in the order press, move, move, release.
            static QPointingDevice* screenDevice = QTest::createTouchDevice();
            QTest::touchEvent(canvas, screenDevice).press(0, points[0]);
            QTest::touchEvent(canvas, screenDevice).move(0, points[1]);
            QTest::touchEvent(canvas, screenDevice).move(0, points[2]);
            QTest::touchEvent(canvas, screenDevice).release(0, points[2]);
        } else {
            QPointingDevice stylus(
                "pen", 7, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
                QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2);
            // The changed button stays the left one throughout, while the buttons held go from
            // left to none on release, as with a real pen lifting off. sendEvent() delivers at
            // once, so the local event and stylus outlive their use.
            auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
                QTabletEvent event(type, &stylus, at, canvas->mapToGlobal(QPointF(at)), 0.5, 0, 0,
                                   0, 0, 0, {}, Qt::LeftButton, buttons);
                QCoreApplication::sendEvent(canvas, &event);
            };
            send(QEvent::TabletPress, points[0], Qt::LeftButton);
            send(QEvent::TabletMove, points[1], Qt::LeftButton);
            send(QEvent::TabletMove, points[2], Qt::LeftButton);
            send(QEvent::TabletRelease, points[2], Qt::NoButton);
        }
        QVERIFY(!canvas->isEmpty());
        // The ends of both legs and their midpoints, (70, 50) and (120, 100), where no event was
        // sent. A canvas that only put dots at the event positions would fail on the midpoints.
        for (QPointF onLine : {QPointF(20, 50), QPointF(70, 50), QPointF(120, 50),
                               QPointF(120, 100), QPointF(120, 150)})
            QCOMPARE(shown(canvas, onLine + QPointF(0.5, 0.5)), QColor(Qt::black));
        for (QPointF off : {QPointF(70, 100), QPointF(70, 56), QPointF(126, 100), QPointF(10, 50)})
            QCOMPARE(shown(canvas, off + QPointF(0.5, 0.5)).alpha(), 0);
    }

    void theEraserPaintsWhite()
    {
        ChallengeShell shell;
        shell.addChallenge("draw", "Sketch");
        DrawingScreen* screen = openDrawing(shell);
        DrawingCanvas* canvas = drive(screen).canvas();
        // The black line runs along y = 60 and the eraser crosses it along x = 100. So (100, 60)
        // is where they meet, (100, 100) was bare before the eraser, and (50, 60) is black that
        // the eraser did not touch.
        stroke(canvas, {{20, 60}, {200, 60}});
        drive(screen).tapEraser();
        stroke(canvas, {{100, 20}, {100, 120}});
        // Over the stroke and on the bare canvas alike, white paint, never a hole.
        QCOMPARE(shown(canvas, {100.5, 60.5}), QColor(Qt::white));
        QCOMPARE(shown(canvas, {100.5, 100.5}), QColor(Qt::white));
        QCOMPARE(shown(canvas, {50.5, 60.5}), QColor(Qt::black));
    }

    void leavingAnEmptyCanvasSavesNothing()
    {
        ChallengeShell shell;
        const qint64 id = shell.addChallenge("draw", "Sketch");
        DrawingScreen* screen = openDrawing(shell);
        back(shell, screen);
        QCOMPARE(shell.top(), shell.list());
        QVERIFY(shell.device.album.saved.isEmpty());
        QVERIFY(!QFile::exists(imageFile(shell, id)));
        QCOMPARE(storedAnswer(shell, id), "null");

        // A stored drawing cleared with Reset stays stored: leaving does not touch it.
        screen = openDrawing(shell);
        tap(drive(screen).canvas(), {40, 40});
        drive(screen).tapSave();
        shell.settle();
        QVERIFY(closesToList(shell));
        // The bytes are read in a lambda so that the file is closed again before the drawing is
        // reopened and left. Comparing bytes and not pixels would also catch a rewrite that
        // encodes the same picture differently.
        const QByteArray before = [&] {
            QFile file(imageFile(shell, id));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        screen = openDrawing(shell);
        QVERIFY(!drive(screen).canvas()->isEmpty());
        drive(screen).tapReset();
        QVERIFY(drive(screen).canvas()->isEmpty());
        back(shell, screen);
        QCOMPARE(shell.top(), shell.list());
        // The one album entry comes from the Save tap earlier; leaving the cleared canvas must add
        // no second one.
        QCOMPARE(shell.device.album.saved.size(), 1);
        QFile file(imageFile(shell, id));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        QCOMPARE(storedAnswer(shell, id), QString::number(id));
    }

    void leavingWithADrawingSavesAndClosesOnceTheAlbumHasIt()
    {
        ChallengeShell shell;
        const qint64 id = shell.addChallenge("draw", "Sketch");
        // With completions held, the album takes the picture but reports nothing until
        // completePending() is called. That stretches the gap between storing and closing so that
        // the checks below can look inside it.
        shell.device.album.holdCompletions = true;
        DrawingScreen* screen = openDrawing(shell);
        stroke(drive(screen).canvas(), {{30, 30}, {200, 150}});
        back(shell, screen);

        // Stored and recorded at once; the screen waits for the album.
        QVERIFY(QFile::exists(imageFile(shell, id)));
        QCOMPARE(storedAnswer(shell, id), QString::number(id));
        QCOMPARE(shell.device.album.saved.size(), 1);
        QFile stored(imageFile(shell, id));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(shell.device.album.savedPng.first(), stored.readAll()); // encoded once
        QCOMPARE(shell.top(), screen);

        // A return of 1 means exactly one report was waiting, so leaving asked the album to save
        // once. Only this report lets the screen close.
        QCOMPARE(shell.device.album.completePending(), 1);
        shell.settle();
        QCOMPARE(shell.top(), shell.list());
        QCOMPARE(shell.list()->cellForRow(0).mark, "check.png");
        QCOMPARE(shell.device.alerts.count(), 0);

        // Opened again, the canvas shows the stored drawing, and new strokes go on top of it.
        screen = openDrawing(shell);
        QCOMPARE(shown(drive(screen).canvas(), {30.5, 30.5}), QColor(Qt::black));
        drive(screen).tapPencil(2);
        tap(drive(screen).canvas(), {250, 20});
        QCOMPARE(shown(drive(screen).canvas(), {250.5, 20.5}), QColor(Qt::red));
        // Looking at another tab and back keeps what was drawn since.
        shell.delegate->tabBarController()->setSelectedIndex(2);
        shell.delegate->tabBarController()->setSelectedIndex(1);
        QCOMPARE(shell.top(), screen);
        QCOMPARE(shown(drive(screen).canvas(), {250.5, 20.5}), QColor(Qt::red));
    }

    void aRefusedAlbumKeepsTheScreenOpen()
    {
        ChallengeShell shell;
        const qint64 id = shell.addChallenge("draw", "Sketch");
        shell.device.album.failWith = "The disk is full";
        DrawingScreen* screen = openDrawing(shell);
        tap(drive(screen).canvas(), {60, 60});
        back(shell, screen);
        // Waits the full half second, so a report that arrives late would still have its chance to
        // close the screen wrongly.
        QVERIFY(!closesToList(shell));
        QCOMPARE(shell.device.alerts.count(), 1);
        const AlertRecord* alert = shell.device.alerts.last();
        QCOMPARE(alert->title, "Error");
        QCOMPARE(alert->message, "Image could not be saved.Please try again");
        QCOMPARE(alert->buttons, QStringList{"Close"});
        QCOMPARE(shell.top(), screen);
        // The file and the answer were written in the same save.
        QVERIFY(QFile::exists(imageFile(shell, id)));
        QCOMPARE(storedAnswer(shell, id), QString::number(id));

        shell.device.alerts.answer(0, 0);
        // The album is still set to fail. Leaving works now because an emptied canvas is not
        // saved, so the album is not asked again.
        drive(screen).tapReset();
        back(shell, screen);
        QCOMPARE(shell.top(), shell.list());
    }

    // A full disk: no cut-off drawing, no album entry, no answer, and the player is told.
    void aDrawingThatCannotBeStoredKeepsTheLastAndSaysSo()
    {
        ChallengeShell shell;
        const qint64 id = shell.addChallenge("draw", "Sketch");
        const QString unanswered = storedAnswer(shell, id);
        DrawingScreen* screen = openDrawing(shell);
        tap(drive(screen).canvas(), {60, 60});
        // The limit lives only as long as this lambda's scope: it is in force during the tap and
        // lifted on return. A save outside the lambda can therefore succeed in the same test.
        const auto saveWhileFull = [&] {
            const FileSizeLimit full(64);
            drive(screen).tapSave();
        };
        saveWhileFull();
        QCOMPARE(shell.device.alertTitles(), QStringList{"Error"});
        QCOMPARE(shell.device.alerts.last()->message, "Image could not be saved.Please try again");
        QVERIFY(!closesToList(shell));
        QVERIFY(!QFile::exists(imageFile(shell, id)));
        QCOMPARE(shell.device.album.saved.size(), 0);
        QCOMPARE(storedAnswer(shell, id), unanswered);
        shell.device.alerts.answer(0, 0);

        // Saved once room is made; a later failed save leaves that drawing as it was.
        drive(screen).tapSave();
        QVERIFY(closesToList(shell));
        QFile stored(imageFile(shell, id));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        const QByteArray first = stored.readAll();
        // Closed so that it can be opened afresh after the failed save. A handle kept open could
        // go on showing the old contents even if the file at that path had been replaced.
        stored.close();
        screen = openDrawing(shell);
        // A longer drawing than the first dot, so if the failed save had written any of it, the
        // stored bytes would no longer match.
        stroke(drive(screen).canvas(), {{10, 10}, {250, 200}, {20, 220}});
        saveWhileFull();
        QVERIFY(!closesToList(shell));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), first);
        QCOMPARE(shell.device.album.saved.size(), 1);
    }

    void savingAnEmptyCanvasStoresATransparentPicture()
    {
        ChallengeShell shell;
        const qint64 id = shell.addChallenge("draw", "Sketch");
        DrawingScreen* screen = openDrawing(shell);
        // Save stores whatever is on the canvas, even nothing, and records an answer, while
        // leaving with an empty canvas does neither.
        drive(screen).tapSave();
        QVERIFY(closesToList(shell));
        QCOMPARE(storedAnswer(shell, id), QString::number(id));

        const QImage stored(imageFile(shell, id));
        const qreal scale = screen->devicePixelRatioF();
        QCOMPARE(stored.size(), QSize(qRound(280 * scale), qRound(240 * scale)));
        QVERIFY(stored.hasAlphaChannel());
        // A fixed 32-bit format lets qAlpha() read each pixel the same way, whatever format the
        // PNG was loaded in.
        const QImage pixels = stored.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x)
                QCOMPARE(qAlpha(pixels.pixel(x, y)), 0);
        QCOMPARE(shell.device.album.saved.size(), 1);
        QCOMPARE(shell.device.album.saved.first().size(), stored.size());
    }

    void onceTimeIsUpNothingIsSaved()
    {
        ChallengeShell shell;
        const qint64 id = shell.addChallenge("draw", "Sketch");
        // Set and synchronized before the screen opens, so the expired state is in place for both
        // ways of saving tried below: the button and leaving.
        shell.device.preferences.setString(Key::timerExpired, HuntState::expired);
        shell.device.preferences.synchronize();
        DrawingScreen* screen = openDrawing(shell);
        tap(drive(screen).canvas(), {60, 60}); // drawing itself is never blocked
        QVERIFY(!drive(screen).canvas()->isEmpty());
        drive(screen).tapSave();
        shell.settle();
        QVERIFY(drive(shell.delegate).timePopUp());
        QCOMPARE(shell.top(), screen);
        // The canvas still holds a dot, which would normally be saved on leaving. After time is up
        // the screen closes at once and the drawing is dropped.
        back(shell, screen);
        QCOMPARE(shell.top(), shell.list());
        QVERIFY(shell.device.album.saved.isEmpty());
        QVERIFY(!QFile::exists(imageFile(shell, id)));
        QCOMPARE(storedAnswer(shell, id), "null");
    }
};

QTEST_MAIN(DrawingTest)
#include "tst_drawing.moc"
