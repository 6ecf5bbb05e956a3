/*
 * Checks how a picture's name and a pixel ratio lead to one of the image files built into the
 * program, and that the pixmap carries the ratio of the file it came from, so its logical size
 * stays the same. Tests that pass a ratio to imageNamed() do not depend on the screen; those that
 * leave it out rely on main(), which makes the screen 2x before the application object exists. The
 * last test follows a picture through to the pixels a tab bar paints.
 */
#include <QtTest>

#include "ui/ImageNamed.h"
#include "ui/TabBarController.h"

// one_scale.png ships at 1x only (red); two_scales.png at 1x (green) and 2x (blue). Both are
// 4 x 3 logical pixels, beside the app's own pictures.
class ImageNamedTest : public QObject {
    Q_OBJECT

private slots:
    void theVariantFitsTheRatio_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qreal>("ratio");
        // The scale of the file expected, not the ratio asked for: 1.5 takes the 2x file, 4.0
        // stops at 3x and 0.5 at 1x. Where the wanted file is absent a lower one serves, so
        // two_scales.png at 3.0 gives 2.
        QTest::addColumn<int>("scale");
        QTest::addColumn<QSize>("logical");
        QTest::newRow("1x") << "check.png" << 1.0 << 1 << QSize(25, 25);
        QTest::newRow("2x") << "check.png" << 2.0 << 2 << QSize(25, 25);
        QTest::newRow("no extension") << "times_up" << 2.0 << 2 << QSize(210, 212);
        QTest::newRow("3x") << "lw_logo.png" << 3.0 << 3 << QSize(120, 120);
        QTest::newRow("1.5 draws 2x down") << "lw_logo.png" << 1.5 << 2 << QSize(120, 120);
        QTest::newRow("2.5 draws 3x down") << "footer.png" << 2.5 << 3 << QSize(320, 49);
        QTest::newRow("beyond 3x") << "footer.png" << 4.0 << 3 << QSize(320, 49);
        QTest::newRow("below 1x") << "footer.png" << 0.5 << 1 << QSize(320, 49);
        QTest::newRow("generated grey tab") << "scannewgray.png" << 2.0 << 2 << QSize(30, 30);
        QTest::newRow("generated filter") << "complete2.png" << 3.0 << 3 << QSize(100, 30);
        QTest::newRow("no 2x variant") << "one_scale.png" << 2.0 << 1 << QSize(4, 3);
        QTest::newRow("no 3x, falls to 2x") << "two_scales.png" << 3.0 << 2 << QSize(4, 3);
    }

    void theVariantFitsTheRatio()
    {
        QFETCH(QString, name);
        QFETCH(qreal, ratio);
        QFETCH(int, scale);
        QFETCH(QSize, logical);
        // The 1x picture is the yardstick: its pixels equal its logical size, so lw_logo.png at
        // ratio 1.5 must come back as 240 x 240 pixels at ratio 2, still 120 x 120 logical.
        const QPixmap plain = imageNamed(name, 1.0);
        QVERIFY(!plain.isNull());
        QCOMPARE(plain.size(), logical);
        const QPixmap image = imageNamed(name, ratio);
        QCOMPARE(image.devicePixelRatio(), qreal(scale));
        QCOMPARE(image.size(), plain.size() * scale);
        QCOMPARE(image.deviceIndependentSize(), QSizeF(plain.size()));
        // Asked again, the same picture.
        QCOMPARE(imageNamed(name, ratio).toImage(), image.toImage());
    }

    void theVariantIsItsOwnFile()
    {
        // The 2x picture is the one drawn at 2x, not the 1x one blown up.
        QCOMPARE(imageNamed("two_scales", 2.0).toImage().pixelColor(0, 0), QColor(Qt::blue));
        QCOMPARE(imageNamed("two_scales", 1.0).toImage().pixelColor(0, 0), QColor(Qt::green));
        QCOMPARE(imageNamed("one_scale", 3.0).toImage().pixelColor(0, 0), QColor(Qt::red));
        // QImage equality takes in the format, and QCOMPARE the pixel ratio, so both sides are
        // brought to one format and the loaded file is given the ratio 2.
        const auto premultiplied = [](const QImage& image) {
            return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        };
        QImage sharp = premultiplied(QImage(":/images/lw_logo@2x.png"));
        sharp.setDevicePixelRatio(2);
        QCOMPARE(premultiplied(imageNamed("lw_logo.png", 2.0).toImage()), sharp);
    }

    void unknownNamesAreNullAtEveryRatio()
    {
        for (const qreal ratio : {1.0, 2.0, 3.0}) {
            QVERIFY(imageNamed("no_such_image.png", ratio).isNull());
            QVERIFY(imageNamed("", ratio).isNull());
        }
    }

    void theScreenRatioPicksTheVariant()
    {
        // main() runs this test on a 2x screen.
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
        const QPixmap image = imageNamed("check.png");
        QCOMPARE(image.devicePixelRatio(), 2.0);
        QCOMPARE(image.size(), QSize(50, 50));
        QCOMPARE(image.deviceIndependentSize(), QSizeF(25, 25));
    }

    // paper_bg.png and header_bg.png are named by no other test here, so no earlier test has
    // loaded them. The unknown name in the list must neither stop the others nor become a picture.
    void picturesDecodedAheadAreTheOnesDecodedInPlace()
    {
        // Decoded ahead at the screen's 2x, before anything asked for them.
        decodeImagesAhead({"paper_bg.png", "header_bg.png", "no_such_image.png"});
        decodeImagesAhead({"paper_bg.png"}); // asking twice decodes once
        const QPixmap paper = imageNamed("paper_bg.png");
        QCOMPARE(paper.devicePixelRatio(), 2.0);
        QCOMPARE(paper.deviceIndependentSize(), QSizeF(320, 568));
        QImage inPlace(":/images/paper_bg@2x.png");
        inPlace.setDevicePixelRatio(2);
        QCOMPARE(paper.toImage().convertToFormat(inPlace.format()), inPlace);
        QVERIFY(!imageNamed("header_bg.png").isNull());
        QVERIFY(imageNamed("no_such_image.png").isNull());
        // Already there: nothing is decoded again, the same pixmap comes back.
        decodeImagesAhead({"paper_bg.png"});
        // Two pixmaps decoded separately have different cache keys even with equal pixels, so
        // equal keys show that the pixmap was kept.
        QCOMPARE(imageNamed("paper_bg.png").cacheKey(), paper.cacheKey());
    }

    // A picture with words asked for again after the language changed is the other language's.
    void theLanguageChoosesPicturesWithWords()
    {
        const QLocale before;
        const QImage english = imageNamed(QStringLiteral("scan_code.png"), 1).toImage();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QImage german = imageNamed(QStringLiteral("scan_code.png"), 1).toImage();
        const QImage germanByName = imageNamed(QStringLiteral("de/scan_code.png"), 1).toImage();
        // The locale goes back before the first check, because a failed QVERIFY or QCOMPARE
        // returns from the slot at once and would leave German set for the tests after it.
        QLocale::setDefault(before);
        QVERIFY(!germanByName.isNull());
        QCOMPARE(german, germanByName);
        QVERIFY(english != german);
        QCOMPARE(imageNamed(QStringLiteral("scan_code.png"), 1).toImage(), english);
    }

    void theTabBarDrawsItsImagesAtTheirLogicalSize()
    {
        TabBarController tabs;
        tabs.resize(320, 100);
        tabs.addTab(new QWidget, "One");
        tabs.setItemImages(0, imageNamed("two_scales.png"), imageNamed("two_scales.png"));
        tabs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));
        const QImage shot = tabs.tabBar()->grab().toImage();
        QCOMPARE(shot.devicePixelRatio(), 2.0);
        // Only pure blue counts, so smoothing that mixes colours changes the number. Were the
        // pixmap's ratio ignored, its 8 x 6 pixels would cover 16 x 12 on this screen and give 192
        // instead of 48.
        int blue = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                blue += shot.pixelColor(x, y) == QColor(Qt::blue);
        // 4 x 3 logical pixels are 8 x 6 on this screen, each from the 2x picture.
        QCOMPARE(blue, 8 * 6);
    }
};

int main(int argc, char** argv)
{
    // Qt reads this variable while the application object is constructed; set any later, it would
    // leave the screen at the machine's own ratio.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    ImageNamedTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_imagenamed.moc"
