#include <QtTest>

#include <QPainter>
#include <QWidget>

#include "app/PaperPage.h"
#include "ui/ImageNamed.h"

// The paper drawn ahead for the first frame's pages gives the pixels of drawing it in place.
class PaperPageTest : public QObject {
    Q_OBJECT

    static QImage paint(const QSize& size, const QTransform& transform = {})
    {
        QWidget page;
        page.resize(size);
        QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        painter.setTransform(transform);
        paintPaperPage(painter, &page, QStringLiteral("LARKWAY"));
        return image;
    }

private slots:
    void thePreparedPaperIsThePaperDrawnInPlace()
    {
        // main() runs this test on a 2x screen, so the page is drawn from the 2x picture.
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
        const QSize home(320, 519);
        const QSize other(320, 480);
        const QTransform scaled = QTransform::fromScale(0.5, 0.75);
        // Before anything is prepared, every page is drawn in place.
        const QImage inPlace = paint(home);
        const QImage otherInPlace = paint(other);
        const QImage scaledInPlace = paint(home, scaled);
        QCOMPARE(inPlace.pixelColor(0, 0).alpha(), 255);

        preparePaperPage(home);
        QCOMPARE(paint(home), inPlace);
        QCOMPARE(paint(home), inPlace); // the second paint copies the pixmap made by the first
        // Another size, or a painter that scales, draws in place as before.
        QCOMPARE(paint(other), otherInPlace);
        QCOMPARE(paint(home, scaled), scaledInPlace);
    }

    void aPageOfNoSizeOrHalfPixelsIsNotPrepared()
    {
        // Nothing to wait for and nothing drawn differently: both fall back to drawing in place.
        preparePaperPage(QSize());
        preparePaperPage(QSize(0, 519));
        const QImage inPlace = paint(QSize(320, 519));
        QCOMPARE(inPlace.pixelColor(0, 0).alpha(), 255);
    }

    void theWorkerGetsThePictureImageNamedGives()
    {
        const QImage forWorker = imageNamedForWorker(QStringLiteral("header_bg.png")).result();
        const QPixmap pixmap = imageNamed(QStringLiteral("header_bg.png"));
        QCOMPARE(forWorker.devicePixelRatio(), 2.0);
        QCOMPARE(forWorker.convertToFormat(QImage::Format_RGB32),
                 pixmap.toImage().convertToFormat(QImage::Format_RGB32));
        // Once it is a pixmap, the worker gets it from there.
        QCOMPARE(imageNamedForWorker(QStringLiteral("header_bg.png"))
                     .result()
                     .convertToFormat(QImage::Format_RGB32),
                 forWorker.convertToFormat(QImage::Format_RGB32));
        QVERIFY(imageNamedForWorker(QStringLiteral("no_such_image.png")).result().isNull());
    }
};

int main(int argc, char** argv)
{
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    PaperPageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_paperpage.moc"
