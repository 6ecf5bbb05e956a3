/*
 * Checks the pieces a photo passes through on its own, with no screen or server: reading a file,
 * choosing and drawing the logo, scaling, PNG encoding, and building the upload's address, body
 * and JPEG. Inputs are small generated pictures or files in temporary folders, with colours placed
 * so that a shift or crop of one pixel shows. The tests are independent, apart from the PNG
 * encoder's thread limit, which belongs to the whole process and has to be reset by the test that
 * changes it.
 */
#include <QImageWriter>
#include <QtEndian>
#include <QRandomGenerator>
#include <QtTest>

#include <zlib.h>

#include "common/CodeImages.h"
#include "imaging/PngEncoding.h"
#include "media/PhotoComposite.h"
#include "media/PhotoUpload.h"
#include "media/Resize.h"
#include "platform/PictureFiles.h"
#include "platform/Settings.h"

namespace {

QImage filled(QSize size, QColor color, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, format);
    image.fill(color);
    return image;
}

// Accepts near-red and not just pure red, since scaling a logo may blend its colours slightly. The
// green and blue bounds keep out white, yellow and the blue photos used here.
bool isRed(const QImage& image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

// A small PNG whose header claims `size`: readers learn the size without decoding anything.
QByteArray pngClaiming(QSize size)
{
    QByteArray png = CodeImages::fileBytes(filled({1, 1}, Qt::red), "PNG");
    // The IHDR chunk: length at 8, type at 12, width and height at 16 and 20, its CRC at 29.
    qToBigEndian<quint32>(quint32(size.width()), png.data() + 16);
    qToBigEndian<quint32>(quint32(size.height()), png.data() + 20);
    // The checksum covers the chunk's type and data but not its length: 4 + 13 = 17 bytes from
    // offset 12, ending just before the checksum at 29. Without a new value a reader would reject
    // the changed header as damaged and not get as far as its size.
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(png.constData() + 12), 17));
    qToBigEndian<quint32>(crc, png.data() + 29);
    return png;
}

} // namespace

class PhotoPartsTest : public QObject {
    Q_OBJECT

private slots:
    // The logo's bottom-right corner sits 50 in from the photo's; below 1281 wide it is at 0.39
    // of its size, whatever the photo's height.
    void watermarkPlacement_data()
    {
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<QSize>("mark");
        // The logo is 100 x 40, so 0.39 of it is 39 x 15.6, rounded to 39 x 16. The rows at 1280
        // and 1281 pin both sides of the limit, and the tall photo shows that height plays no
        // part.
        QTest::newRow("1280 wide") << QSize(1280, 960) << QSize(39, 16);
        QTest::newRow("1281 wide") << QSize(1281, 300) << QSize(100, 40);
        QTest::newRow("narrow and tall") << QSize(1000, 3000) << QSize(39, 16);
        QTest::newRow("camera size") << QSize(3264, 2448) << QSize(100, 40);
    }
    void watermarkPlacement()
    {
        QFETCH(QSize, photo);
        QFETCH(QSize, mark);
        const QImage logo = filled({100, 40}, Qt::red, QImage::Format_ARGB32);
        const QImage composite = PhotoComposite::compose(filled(photo, Qt::blue), logo);
        QCOMPARE(composite.size(), photo);

        // For the 1280 x 960 photo, right is 1230, bottom 910, left 1191 and top 894. Two opposite
        // corners must be red and the pixels just outside the four edges must not be, which fixes
        // both the size and the place of the logo.
        const int right = photo.width() - 50; // one past the logo's last column
        const int bottom = photo.height() - 50;
        const int left = right - mark.width();
        const int top = bottom - mark.height();
        QVERIFY(isRed(composite, right - 1, bottom - 1));
        QVERIFY(isRed(composite, left, top));
        QVERIFY(!isRed(composite, right, bottom - 1));
        QVERIFY(!isRed(composite, right - 1, bottom));
        QVERIFY(!isRed(composite, left - 1, top));
        QVERIFY(!isRed(composite, left, top - 1));
        QCOMPARE(composite.pixelColor(10, 10), QColor(Qt::blue));
    }

    void noLogoLeavesThePlainPhotoAndTransparencyIsTheLogosOwn()
    {
        QImage photo = filled({200, 100}, Qt::green);
        // The odd pixel in the last corner would give away a photo that was cropped, shifted or
        // scaled.
        photo.setPixelColor(199, 99, Qt::yellow);
        QCOMPARE(PhotoComposite::compose(photo, std::nullopt).convertToFormat(QImage::Format_RGB32),
                 photo);

        QImage halfClear = filled({20, 10}, Qt::transparent, QImage::Format_ARGB32);
        // Fully clear, but with red in its colour channels, so a composite that ignored alpha
        // would turn red. The 20 x 10 logo covers x 1330 to 1349 and y 140 to 149 here, and the
        // pixel compared, (1345, 145), is inside it.
        halfClear.fill(QColor(255, 0, 0, 0));
        const QImage composite = PhotoComposite::compose(filled({1400, 200}, Qt::green), halfClear);
        QCOMPARE(composite.pixelColor(1400 - 55, 200 - 55), QColor(Qt::green));
    }

    void logoChoice_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected"); // "default", "none" or "quest"
        QTest::newRow("missing key") << QString() << "default";
        QTest::newRow("None") << "None"
                              << "none";
        QTest::newRow("stored logo") << "quest_mark.png"
                                     << "quest";
        QTest::newRow("file not there") << "other_mark.png"
                                        << "default";
        QTest::newRow("leaves the folder") << "../quest_mark.png"
                                           << "default";
        QTest::newRow("the database") << "sh.db"
                                      << "default";
        QTest::newRow("a challenge picture") << "17.png"
                                             << "default";
        QTest::newRow("not a picture") << "notes.png"
                                       << "default";
    }
    void logoChoice()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QTemporaryDir root;
        QDir(root.path()).mkdir("Documents");
        const QString documents = root.filePath("Documents");
        const QImage quest = filled({30, 20}, Qt::magenta, QImage::Format_ARGB32);
        // The same readable picture is stored under each name that must be refused, also one
        // folder up and as the database. Those rows can only fall back to the default because of
        // the name, not because the file could not be read.
        QVERIFY(quest.save(documents + "/quest_mark.png"));
        QVERIFY(quest.save(root.filePath("quest_mark.png")));
        QVERIFY(quest.save(documents + "/17.png"));
        QVERIFY(quest.save(documents + "/sh.db", "PNG"));
        QFile notes(documents + "/notes.png");
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("not a picture");
        // Closing writes out the buffered text; until then the file could still look empty to the
        // reader.
        notes.close();

        const std::optional<QImage> logo = PhotoComposite::watermarkLogo(name, documents);
        if (expected == "none") {
            QVERIFY(!logo);
            return;
        }
        QVERIFY(logo);
        // The check that follows matters because two null images compare equal: a default logo
        // that failed to load could otherwise pass unnoticed.
        const QImage want = expected == "quest" ? quest : QImage(PhotoComposite::defaultWatermark);
        QVERIFY(!want.isNull());
        QCOMPARE(logo->convertToFormat(QImage::Format_ARGB32),
                 want.convertToFormat(QImage::Format_ARGB32));
    }

    // A "@2x" in a file's name means nothing to pictures from files: a logo and a photo so named
    // are read, and watermarked, at their pixel size.
    void picturesFromFilesAreReadAtTheirPixelSize()
    {
        QTemporaryDir root;
        // Qt's image reader gives a file whose name ends in "@2x" a pixel ratio of 2. The logo
        // would then be drawn at half its size, 50 x 20, so both ratios must come out as 1.
        QVERIFY(filled({100, 40}, Qt::red).save(root.filePath("quest_mark@2x.png")));
        QVERIFY(filled({2000, 1500}, Qt::blue).save(root.filePath("x@2x.png")));
        const std::optional<QImage> logo =
            PhotoComposite::watermarkLogo("quest_mark@2x.png", root.path());
        QVERIFY(logo);
        QCOMPARE(logo->devicePixelRatio(), 1.0);
        const QImage photo = PictureFiles::read(root.filePath("x@2x.png"));
        QCOMPARE(photo.devicePixelRatio(), 1.0);
        QCOMPARE(photo.size(), QSize(2000, 1500));

        const QImage composite = PhotoComposite::compose(photo, logo);
        QCOMPARE(composite.size(), QSize(2000, 1500));
        // The photo is 2000 x 1500 and the logo 100 x 40, so its columns run from 1850 to 1949 and
        // its rows from 1410 to 1449.
        QVERIFY(isRed(composite, 1850, 1410));  // the logo's top-left corner
        QVERIFY(isRed(composite, 1949, 1449));  // its bottom-right one, 50 in
        QVERIFY(!isRed(composite, 1849, 1410));
        QVERIFY(!isRed(composite, 1950, 1449));
    }

    // A 48 MP photo, as current phones take, is read; a picture past 64 MP, or a file that is no
    // picture, is refused with what is wrong with it.
    void largePhotosUpTo64MegapixelsAreTaken()
    {
        QTemporaryDir root;
        const QString large = root.filePath("large.png");
        {
            QImage photo = filled({6000, 8000}, Qt::darkGreen);
            photo.setPixelColor(5999, 7999, Qt::red);
            // The low compression level keeps writing 48 million pixels quick. The block ends
            // before loading, so the writer has closed the file and the large source image is
            // freed.
            QImageWriter writer(large, "png");
            writer.setCompression(1);
            QVERIFY(writer.write(photo));
        }
        const PictureFiles::Picture taken = PictureFiles::load(large);
        QVERIFY2(taken.error.isEmpty(), qPrintable(taken.error));
        QCOMPARE(taken.image.size(), QSize(6000, 8000));
        QVERIFY(isRed(taken.image, 5999, 7999));

        struct Refused {
            const char* name;
            QByteArray bytes;
            QString error;
        };
        // The first size is 67,110,744 pixels and the phone photo below is 64,144,128, so the
        // limit must lie between them. The second, 4,225,000,000, does not fit a signed 32-bit int
        // and would wrap to a negative number that passes a limit. Both files hold data for one
        // pixel only, so the "too large" text shows that the size is judged before decoding.
        const Refused refused[] = {
            {"past.png", pngClaiming({9249, 7256}), PictureFiles::tooLargeText},
            {"huge.png", pngClaiming({65000, 65000}), PictureFiles::tooLargeText},
            {"notes.jpg", "not a picture", PictureFiles::notAPictureText},
            {"empty.png", QByteArray(), PictureFiles::notAPictureText},
        };
        for (const Refused& file : refused) {
            QFile out(root.filePath(file.name));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(file.bytes);
            out.close();
            const PictureFiles::Picture picture = PictureFiles::load(out.fileName());
            QVERIFY2(picture.image.isNull(), file.name);
            QCOMPARE(picture.error, file.error);
        }
        // 9248 x 6936, the largest phone photos, is within the limit.
        QVERIFY(qint64(9248) * 6936 <= PictureFiles::maxPixels);
    }

    void scaleToSizeStretches()
    {
        QImage halves(2, 1, QImage::Format_RGB32);
        halves.setPixelColor(0, 0, Qt::red);
        halves.setPixelColor(1, 0, Qt::blue);
        // The shape is not kept: 2 x 1 becomes 40 x 10. The pixels checked sit near the outer
        // ends, away from the middle, where smooth scaling may blend red into blue.
        const QImage scaled = Resize::scaleToSize(halves, 40, 10);
        QCOMPARE(scaled.size(), QSize(40, 10));
        QVERIFY(isRed(scaled, 2, 9));
        QCOMPARE(scaled.pixelColor(37, 0).blue(), 255);
        // Fractions are rounded to the nearest pixel: 5.4 to 5 and 2.6 to 3. A side of 0.2 rounds
        // to 0, which gives a null image, as a null source does.
        QCOMPARE(Resize::scaleToSize(halves, 5.4, 2.6).size(), QSize(5, 3));
        QVERIFY(Resize::scaleToSize(QImage(), 4, 4).isNull());
        QVERIFY(Resize::scaleToSize(halves, 0.2, 4).isNull());
    }

    // What goes into the PNG comes back out, alpha only where the picture has some.
    void pngRoundTrips()
    {
        QImage opaque(301, 97, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < opaque.height(); ++y)
            for (int x = 0; x < opaque.width(); ++x)
                opaque.setPixel(x, y, qRgb(x % 256, (y * 7) % 256, (x * y) % 256));
        QByteArray png = PngEncoding::pngRepresentation(opaque);
        QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
        // The colour type follows the 8-byte signature, the chunk's length and type, width, height
        // and the bit depth, which puts it at offset 25. The source format has an alpha channel,
        // so RGB here shows that the pixels themselves were looked at.
        QCOMPARE(int(png.at(25)), 2); // RGB
        QCOMPARE(QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32),
                 opaque.convertToFormat(QImage::Format_RGB32));

        QImage clear(64, 40, QImage::Format_ARGB32);
        // Half-clear colours are compared exactly. A detour through premultiplied alpha could
        // round them, so the values must reach the PNG as they are.
        clear.fill(QColor(10, 200, 30, 128));
        clear.setPixelColor(3, 3, Qt::transparent);
        png = PngEncoding::pngRepresentation(clear);
        QCOMPARE(int(png.at(25)), 6); // RGBA
        const QImage back = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(back, clear);

        QVERIFY(PngEncoding::pngRepresentation(QImage()).isEmpty());
    }

    // However many threads encode it, a tall picture comes back whole: the bands join into one
    // stream with one checksum.
    void pngInBandsComesBackWhole_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<bool>("alpha");
        QTest::newRow("one thread") << 1 << false;
        QTest::newRow("three threads, alpha") << 3 << true;
        QTest::newRow("more threads than bands fit") << 64 << false;
    }
    void pngInBandsComesBackWhole()
    {
        QFETCH(int, threads);
        QFETCH(bool, alpha);
        QImage image(523, 1031, QImage::Format_ARGB32);
        // Seeded with the row's thread count, so a failure can be repeated with the same picture.
        // The random green keeps the data from compressing to almost nothing.
        QRandomGenerator random(threads);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y,
                               qRgba((x + y) % 256, int(random.bounded(256)), (x * 3) % 256,
                                     alpha ? (y % 256) : 255));
        PngEncoding::setThreadLimit(threads);
        const QByteArray png = PngEncoding::pngRepresentation(image);
        // Reset before the comparisons, because a failing QCOMPARE returns at once and would leave
        // the limit set for later tests.
        PngEncoding::setThreadLimit(0);
        QCOMPARE(int(png.at(25)), alpha ? 6 : 2);
        QCOMPARE(QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32), image);
    }

    void uploadBodyByteForByte()
    {
        // The length of 20 takes in the 19 bytes written and the literal's closing zero. With that
        // zero, a line break and two dashes inside, the data shows that the body carries the JPEG
        // by length and unchanged.
        const QByteArray jpeg("\xff\xd8 jpeg \r\n--bytes\xff\xd9", 20);
        const QByteArray boundary = "---------------------------14737809831466499882746641449";
        QCOMPARE(boundary.size(), 56);
        QCOMPARE(PhotoUpload::contentType(), "multipart/form-data; boundary=" + boundary);
        // The boundary gets two more dashes in front wherever it is used, and another two behind
        // it to end the body. The line break before the closing one belongs to the delimiter and
        // not to the picture.
        const QByteArray expected =
            "\r\n--" + boundary + "\r\n" +
            "Content-Disposition: form-data; name=\"userfile\"; filename=\"questphoto.jpg\"\r\n"
            "Content-Type: application/octet-stream\r\n\r\n" +
            jpeg + "\r\n--" + boundary + "--\r\n";
        QCOMPARE(PhotoUpload::body(jpeg), expected);
    }

    void uploadAddressEncodesEachValue_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("team");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("plain") << "http://quests.example/"
                               << "spring-2026"
                               << "Owls_4.0~"
                               << QByteArray("http://quests.example/QuestPics/PicUpload.php"
                                             "?eventID=spring-2026&chlgID=17&teamName=Owls_4.0~");
        QTest::newRow("space and ampersand")
            << "http://127.0.0.1:8642"
            << "demo"
            << "Blue & Gold"
            << QByteArray("http://127.0.0.1:8642/QuestPics/PicUpload.php"
                          "?eventID=demo&chlgID=17&teamName=Blue%20%26%20Gold");
        QTest::newRow("query breakers") << "http://h/q/"
                                        << "a=b#c"
                                        << "x+y/?é"
                                        << QByteArray("http://h/q/QuestPics/PicUpload.php"
                                                      "?eventID=a%3Db%23c&chlgID=17"
                                                      "&teamName=x%2By%2F%3F%C3%A9");
    }
    void uploadAddressEncodesEachValue()
    {
        QFETCH(QString, base);
        QFETCH(QString, event);
        QFETCH(QString, team);
        QFETCH(QByteArray, expected);
        Settings settings;
        // One base ends in a slash and another does not, yet both must give a single slash before
        // the path. In the values a space becomes %20 and a plus %2B, since many servers read a
        // bare plus as a space, and é becomes its two UTF-8 bytes.
        settings.questServerBase = QUrl(base);
        QCOMPARE(PhotoUpload::requestAddress(settings, event, "17", team).toEncoded(), expected);
    }

    void uploadJpegIsAThirdOfTheComposite()
    {
        const QByteArray jpeg = PhotoUpload::jpegData(filled({2448, 3264}, Qt::darkCyan));
        // 2448 x 3264 divides evenly into 816 x 1088. The second picture does not: 100 / 3 is 33.3
        // and 50 / 3 is 16.7, so 33 x 17 shows that sides are rounded and not cut off.
        QCOMPARE(QImage::fromData(jpeg, "JPEG").size(), QSize(816, 1088));
        QCOMPARE(QImage::fromData(PhotoUpload::jpegData(filled({100, 50}, Qt::red)), "JPEG").size(),
                 QSize(33, 17));
    }
};

QTEST_MAIN(PhotoPartsTest)
#include "tst_photoparts.moc"
