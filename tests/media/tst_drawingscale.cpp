#include <QDir>
#include <QPushButton>
#include <QtTest>

#include "challenges/DrawingScreen.h"
#include "common/ChallengeShell.h"
#include "common/ScreenDrivers.h"
#include "media/DrawingCanvas.h"

// The whole program at twice the pixel density, as on a high-DPI screen.
class DrawingScaleTest : public QObject {
    Q_OBJECT

private slots:
    void theSavedDrawingIsTheCanvasSizeTimesTheScreensScale()
    {
        ChallengeShell shell;
        const qint64 id = shell.addChallenge("draw", "Sketch");
        shell.showList();
        shell.tapRow(0);
        auto* screen = shell.topAs<DrawingScreen>();
        QVERIFY(screen);
        QCOMPARE(screen->devicePixelRatioF(), 2.0);
        QTest::mousePress(drive(screen).canvas(), Qt::LeftButton, {}, {100, 80});
        QTest::mouseRelease(drive(screen).canvas(), Qt::LeftButton, {}, {100, 80});
        drive(screen).tapSave();

        const QImage stored(
            QDir(shell.device.documentsPath()).filePath(QString::number(id) + ".png"));
        QCOMPARE(stored.size(), drive(screen).canvas()->size() * 2);
        // The dot is drawn at the screen's density, so its edge is sharp at that density too:
        // solid four pixels from its middle, bare six out.
        QCOMPARE(stored.pixelColor(200 + 3, 160).alpha(), 255);
        QCOMPARE(stored.pixelColor(200 - 4, 160).alpha(), 255);
        QCOMPARE(stored.pixelColor(200 + 6, 160).alpha(), 0);
        QCOMPARE(stored.pixelColor(200, 160 - 7).alpha(), 0);
    }
};

int main(int argc, char* argv[])
{
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    DrawingScaleTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_drawingscale.moc"
