/*
 * Drives the Qt camera, location and settings code with data the tests build or name themselves,
 * so no camera or receiver is needed. Pictures travel from a QImage through a mapped QVideoFrame
 * into a CameraFrame, and from there to the barcode decoder or the preview. Location requests
 * replay NMEA fixtures and are watched through signal spies, which have to be connected before the
 * request is made. Each test builds its own objects, so the tests share no state and can run
 * singly. The last tests cover the precedence of the log setting and the distance formula.
 */
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVideoFrame>
#include <QtTest>

#include "common/CodeImages.h"
#include "platform/MjpegFrames.h"
#include "platform/Settings.h"
#include "platform/qt/QtCamera.h"
#include "platform/qt/QtLocation.h"
#include "scan/BarcodeDecoder.h"

using Format = QVideoFrameFormat;

namespace {

// A video frame as a camera sink receives it: `image`'s grey in the luma plane (grey chroma)
// for YUV formats, its colours for RGB ones.
QVideoFrame videoFrame(const QImage& image, Format::PixelFormat format)
{
    // Converting first means each scan line can be read as QRgb values, even when the caller
    // passes a grey image.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QVideoFrame frame(Format(rgb.size(), format));
    // An invalid frame tells the caller that mapping failed; the test checks isValid() before
    // using the result.
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    // Byte order of each packed RGB format as the frame stores it: red, green, blue, filler.
    struct Order {
        Format::PixelFormat format;
        int r, g, b, x;
    };
    // The numbers are byte offsets within a four-byte pixel. For BGRA, red goes to byte 2, green
    // to 1, blue to 0 and the filler to 3. A new packed RGB format needs a row here, or it would
    // be written as if it had a luma plane.
    static const Order orders[] = {{Format::Format_BGRA8888, 2, 1, 0, 3},
                                   {Format::Format_BGRX8888, 2, 1, 0, 3},
                                   {Format::Format_RGBA8888, 0, 1, 2, 3},
                                   {Format::Format_ARGB8888, 1, 2, 3, 0},
                                   {Format::Format_XBGR8888, 3, 2, 1, 0}};
    // Stays null for formats that are not in the table, which is what sends the loop below to the
    // luma branches.
    const Order* order = nullptr;
    for (const Order& candidate : orders)
        if (candidate.format == format)
            order = &candidate;
    // 128 is the neutral chroma value, so YUV frames come out colourless. The fill covers the row
    // padding too, and has to come before the pixels are written.
    for (int plane = 0; plane < frame.planeCount(); ++plane)
        std::memset(frame.bits(plane), 128, size_t(frame.mappedBytes(plane)));
    for (int y = 0; y < rgb.height(); ++y) {
        // Rows are found by the frame's own stride, which can be larger than the picture's width.
        uchar* row = frame.bits(0) + qsizetype(y) * frame.bytesPerLine(0);
        const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const uchar grey = uchar(qGray(in[x]));
            if (order) {
                uchar* pixel = row + 4 * x;
                pixel[order->r] = uchar(qRed(in[x]));
                pixel[order->g] = uchar(qGreen(in[x]));
                pixel[order->b] = uchar(qBlue(in[x]));
                // A full filler byte keeps the pixel opaque in the formats where that byte is
                // alpha.
                pixel[order->x] = 0xff;
            } else if (format == Format::Format_YUYV) {
                // YUYV stores luma in the even bytes: pixel 3 goes to byte 6, and the chroma at
                // bytes 5 and 7 keeps its 128.
                row[2 * x] = grey;
            } else if (format == Format::Format_UYVY) {
                // UYVY stores luma in the odd bytes: pixel 3 goes to byte 7.
                row[2 * x + 1] = grey;
            } else {
                row[x] = grey; // the luma plane
            }
        }
    }
    // The write mapping has to end here, because Qt refuses to map a frame for reading while it is
    // mapped for writing.
    frame.unmap();
    return frame;
}

// The fixture directory is joined to the slash at compile time, so LARKWAY_FIXTURES has to be
// defined as a string literal.
QString fixture(const char* name)
{
    return QStringLiteral(LARKWAY_FIXTURES "/") + QLatin1String(name);
}

} // namespace

// Qt Test runs the private slots as test functions. A slot whose name ends in _data fills the
// table for the slot of the same name without that ending, which then runs once per row.
class QtDevicesTest : public QObject {
    Q_OBJECT

private slots:
    void everyFrameFormatReachesTheDecoder_data()
    {
        QTest::addColumn<Format::PixelFormat>("format");
        QTest::newRow("bgra") << Format::Format_BGRA8888;
        QTest::newRow("bgrx") << Format::Format_BGRX8888;
        QTest::newRow("rgba") << Format::Format_RGBA8888;
        QTest::newRow("argb") << Format::Format_ARGB8888;
        QTest::newRow("xbgr") << Format::Format_XBGR8888;
        QTest::newRow("grey") << Format::Format_Y8;
        QTest::newRow("nv12") << Format::Format_NV12;
        QTest::newRow("nv21") << Format::Format_NV21;
        QTest::newRow("i420") << Format::Format_YUV420P;
        QTest::newRow("yv12") << Format::Format_YV12;
        QTest::newRow("yuyv") << Format::Format_YUYV;
        QTest::newRow("uyvy") << Format::Format_UYVY;
        QTest::newRow("converted by Qt") << Format::Format_P010;
    }
    // Sends the same code through each layout, so a wrong stride, byte order or plane shows up as
    // a failed decode. The size is compared as well, since a frame can be valid and still have the
    // wrong dimensions.
    void everyFrameFormatReachesTheDecoder()
    {
        QFETCH(Format::PixelFormat, format);
        const QString code = QStringLiteral("points|a|5|5|1");
        const QImage picture = CodeImages::qrCode(code);
        const QVideoFrame video = videoFrame(picture, format);
        QVERIFY(video.isValid());
        const CameraFrame frame = QtCamera::frameOf(video);
        QVERIFY(frame.isValid());
        QCOMPARE(frame.size(), picture.size());
        // P010 uses two bytes per sample while videoFrame() writes one byte per pixel, so its
        // picture is not a readable code. For that row the test stops at validity and size.
        if (format != Format::Format_P010) {
            QCOMPARE(BarcodeDecoder::decode(frame, BarcodeDecoder::appSettings()),
                     (QList<Symbol>{{"QR-Code", code}}));
            // The preview shows the code's black and white, whatever the layout.
            const QImage preview = frame.preview(QSize(64, 64));
            QCOMPARE(preview.size(), QSize(64, 64));
            // Pixel (1, 1) lies in the white margin around the code, so it has to be bright; the
            // limit of 200 leaves room for the range conversion of YUV formats.
            QVERIFY(qGray(preview.pixel(1, 1)) > 200); // the quiet zone
        }
    }

    // An MJPEG frame as the sink hands it over (its buffer larger than the picture, as a
    // camera's often is): its bytes go to the grey decoder as they lie, and the code is read.
    void mjpegFrameIsDecodedToGrey()
    {
        const QString code = QStringLiteral("points|a|5|5|1");
        const QImage picture = CodeImages::qrCode(code);
        const QByteArray jpeg = CodeImages::jpeg(picture, CodeImages::JpegKind::Qt420);
        QVideoFrame video(Format(picture.size(), Format::Format_Jpeg));
        QVERIFY(video.map(QVideoFrame::WriteOnly));
        // Guards the copy below: the encoded picture has to fit in the buffer Qt allocated for the
        // frame.
        QVERIFY(video.mappedBytes(0) >= jpeg.size());
        // Zeroes the whole buffer so that the bytes behind the JPEG data are known and do not vary
        // between runs.
        std::memset(video.bits(0), 0, size_t(video.mappedBytes(0)));
        std::memcpy(video.bits(0), jpeg.constData(), size_t(jpeg.size()));
        video.unmap();

        const JpegFrame frame = QtCamera::jpegOf(video);
        QVERIFY(frame.isValid());
        // A JPEG stream starts with the byte 0xff, so this shows that the bits point at the start
        // of the data.
        QCOMPARE(frame.bits[0], uchar(0xff));
        MjpegFrames frames;
        // The spy is connected before the frame is offered, so the signal cannot slip past it.
        // wait() then runs the event loop for up to five seconds.
        QSignalSpy decoded(&frames, &MjpegFrames::frameDecoded);
        frames.offer(frame);
        QVERIFY(decoded.wait(5000));
        const auto grey = decoded[0][0].value<CameraFrame>();
        QCOMPARE(grey.size(), picture.size());
        QCOMPARE(BarcodeDecoder::decode(grey, BarcodeDecoder::appSettings()),
                 (QList<Symbol>{{"QR-Code", code}}));

        // Only MJPEG goes that way.
        QVERIFY(!QtCamera::jpegOf(videoFrame(picture, Format::Format_NV12)).isValid());
        // An empty video frame has to give an invalid result as well, not just a frame of another
        // format.
        QVERIFY(!QtCamera::jpegOf(QVideoFrame()).isValid());
    }

    // The preview's colours agree with Qt's own conversion of the same frame.
    void previewColoursMatchQt_data()
    {
        QTest::addColumn<Format::PixelFormat>("format");
        QTest::newRow("nv12") << Format::Format_NV12;
        QTest::newRow("nv21") << Format::Format_NV21;
        QTest::newRow("i420") << Format::Format_YUV420P;
        QTest::newRow("yv12") << Format::Format_YV12;
        QTest::newRow("yuyv") << Format::Format_YUYV;
        QTest::newRow("uyvy") << Format::Format_UYVY;
        QTest::newRow("bgra") << Format::Format_BGRA8888;
        QTest::newRow("argb") << Format::Format_ARGB8888;
    }
    // Fills the planes with a byte pattern, converts the frame once through Qt and once through
    // QtCamera, and compares the two pixel by pixel. The pattern runs from 40 to 219; byte 2 of
    // plane 1, for example, is 40 + (2 * 4 * 7 + 1 * 60) % 180 = 156.
    void previewColoursMatchQt()
    {
        QFETCH(Format::PixelFormat, format);
        Format videoFormat(QSize(64, 32), format);
        // Colour space and range are stated on the frame so that both conversions are told the
        // same thing; a different matrix or range would give differences that have nothing to do
        // with the plane layout.
        videoFormat.setColorSpace(Format::ColorSpace_BT601);
        videoFormat.setColorRange(Format::ColorRange_Video);
        QVideoFrame video(videoFormat);
        QVERIFY(video.map(QVideoFrame::WriteOnly));
        // Every byte of every plane a different mix of position and plane, so a swapped plane or
        // a misplaced chroma sample shows.
        for (int plane = 0; plane < video.planeCount(); ++plane)
            for (int i = 0; i < video.mappedBytes(plane); ++i)
                video.bits(plane)[i] = uchar(40 + (i * (plane + 3) * 7 + plane * 60) % 180);
        // Opaque RGB: the preview has no alpha to blend with.
        if (format == Format::Format_BGRA8888 || format == Format::Format_ARGB8888)
            for (int i = format == Format::Format_BGRA8888 ? 3 : 0; i < video.mappedBytes(0);
                 i += 4)
                video.bits(0)[i] = 0xff;
        video.unmap();

        // Both pictures are compared as RGB values, so Qt's result is brought to RGB32 whatever
        // format toImage() chose.
        const QImage expected = video.toImage().convertToFormat(QImage::Format_RGB32);
        const QImage ours = QtCamera::frameOf(video).toImage();
        QCOMPARE(ours.size(), expected.size());
        // Holds the largest difference found in a single channel of a single pixel, not a sum or
        // an average.
        int worst = 0;
        for (int y = 0; y < ours.height(); ++y)
            for (int x = 0; x < ours.width(); ++x) {
                const QRgb a = ours.pixel(x, y);
                const QRgb b = expected.pixel(x, y);
                worst = std::max({worst, qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)),
                                  qAbs(qBlue(a) - qBlue(b))});
            }
        // Up to 4 steps out of 255 are accepted, which covers rounding between two conversions; a
        // swapped chroma plane would exceed that.
        QVERIFY2(worst <= 4, qPrintable(QString("off by %1").arg(worst)));
    }

    // A preview is the frame's own picture sampled, wherever the crop starts: from an odd
    // column, the first pixel shares its chroma with the column left of it.
    void previewSamplesTheFrame_data()
    {
        QTest::addColumn<Format::PixelFormat>("format");
        QTest::addColumn<QSize>("target");
        QTest::addColumn<QPoint>("origin"); // the source pixel of the preview's top left
        // times and over form a fraction, so enlarging and shrinking can both be described in
        // whole numbers: 1 and 2 for twice the size, 3 and 1 for a third.
        QTest::addColumn<int>("times");     // then source pixels = times * preview pixels / over
        QTest::addColumn<int>("over");
        const std::pair<const char*, Format::PixelFormat> formats[] = {
            {"nv12", Format::Format_NV12},    {"nv21", Format::Format_NV21},
            {"i420", Format::Format_YUV420P}, {"yv12", Format::Format_YV12},
            {"yuyv", Format::Format_YUYV},    {"uyvy", Format::Format_UYVY},
            {"bgra", Format::Format_BGRA8888}};
        // Three rows for each of the seven formats. A target of 94 x 48 is narrower in shape than
        // 96 x 48, so one column goes on each side and the origin is (1, 0).
        for (const auto& [name, format] : formats) {
            // A 96 x 48 frame: a column off each side; enlarged twice; shrunk to a third.
            QTest::addRow("%s cropped", name) << format << QSize(94, 48) << QPoint(1, 0) << 1 << 1;
            // 188 x 96 is the cropped 94 x 48 area doubled, so two neighbouring preview pixels
            // share one source pixel.
            QTest::addRow("%s enlarged", name)
                << format << QSize(188, 96) << QPoint(1, 0) << 1 << 2;
            // 32 x 16 has the shape of the frame, so nothing is cropped. The origin (1, 1) is the
            // middle of the first 3 x 3 block: preview column 31 comes from source column 1 + 31 *
            // 3 = 94.
            QTest::addRow("%s shrunk", name) << format << QSize(32, 16) << QPoint(1, 1) << 3 << 1;
        }
    }
    void previewSamplesTheFrame()
    {
        QFETCH(Format::PixelFormat, format);
        QFETCH(QSize, target);
        QFETCH(QPoint, origin);
        QFETCH(int, times);
        QFETCH(int, over);
        QVideoFrame video(Format(QSize(96, 48), format));
        QVERIFY(video.map(QVideoFrame::WriteOnly));
        // Chroma that changes from pixel pair to pixel pair, so a pixel given its neighbour's
        // colour shows.
        for (int plane = 0; plane < video.planeCount(); ++plane)
            for (int i = 0; i < video.mappedBytes(plane); ++i)
                video.bits(plane)[i] = uchar(40 + (i * (plane + 3) * 7 + plane * 60) % 180);
        video.unmap();
        const CameraFrame frame = QtCamera::frameOf(video);

        // The reference is the same frame converted in full by the same class, so the pixels can
        // be compared exactly, without a tolerance.
        const QImage whole = frame.toImage();
        const QImage preview = frame.preview(target);
        QCOMPARE(preview.size(), target);
        for (int y = 0; y < target.height(); ++y)
            for (int x = 0; x < target.width(); ++x) {
                // The division drops the remainder: in the enlarged case preview column 5 gives 5
                // / 2 = 2, plus the origin 1, so source column 3.
                const QPoint source = origin + QPoint(x * times / over, y * times / over);
                if (preview.pixel(x, y) != whole.pixel(source))
                    QFAIL(qPrintable(QString("preview (%1, %2) is not source (%3, %4)")
                                         .arg(x)
                                         .arg(y)
                                         .arg(source.x())
                                         .arg(source.y())));
            }
    }

    void nmeaLogGivesAFix()
    {
        QtLocation location(fixture("fix.nmea"));
        QVERIFY(location.servicesEnabled());
        // Nothing asks the user first, so there is nothing to decide.
        QCOMPARE(location.authorisation(), Location::Authorisation::Authorised);
        QSignalSpy fixes(&location, &Location::fixReceived);
        QSignalSpy failures(&location, &Location::failed);
        QSignalSpy timeouts(&location, &Location::timedOut);
        // The request's own limit is longer than the wait below, so a slow log fails at the wait
        // and not through a time-out signal.
        location.requestFix(Location::nearestTenMetres, 15000);
        QVERIFY(location.isRequesting());
        QVERIFY(fixes.wait(10000));
        const auto fix = fixes[0][0].value<GeoFix>();
        // NMEA positions are degrees and minutes, hence the division by 60: 48 degrees and 7.038
        // minutes are 48.1173 degrees. A tolerance of 1e-6 degrees is about a tenth of a metre.
        QVERIFY(qAbs(fix.latitude - (48 + 7.038 / 60)) < 1e-6);
        QVERIFY(qAbs(fix.longitude - (11 + 31.0 / 60)) < 1e-6);
        QVERIFY(!location.isRequesting());
        // One request, one answer: later sentences of the log are not handed on.
        QTest::qWait(1500);
        QCOMPARE(fixes.count(), 1);
        QCOMPARE(failures.count() + timeouts.count(), 0);
        QCOMPARE(location.authorisation(), Location::Authorisation::Authorised);

        // The next request replays the log from its start.
        location.requestFix(Location::nearestTenMetres, 15000);
        QVERIFY(fixes.wait(10000));
        // The spy keeps the first answer at index 0, so the replayed one is at index 1; equal
        // latitudes show that reading began again at the same sentence.
        QCOMPARE(fixes[1][0].value<GeoFix>().latitude, fix.latitude);
    }

    void logWithoutAFixTimesOut()
    {
        QtLocation location(fixture("no-fix.nmea"));
        QSignalSpy fixes(&location, &Location::fixReceived);
        QSignalSpy timeouts(&location, &Location::timedOut);
        location.requestFix(Location::nearestTenMetres, 1200);
        // The wait is well above the request's limit of 1200, so the time-out has room to arrive
        // on a slow machine.
        QVERIFY(timeouts.wait(5000));
        QCOMPARE(fixes.count(), 0);
        QVERIFY(!location.isRequesting());
    }

    void missingLogIsAnError()
    {
        // Has to be registered before the warning is logged. It also makes the warning compulsory,
        // as Qt Test fails a function whose expected message does not appear.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("NMEA log .*missing.nmea"));
        QtLocation location(fixture("missing.nmea"));
        QVERIFY(!location.servicesEnabled());
        QSignalSpy failures(&location, &Location::failed);
        location.requestFix(Location::nearestTenMetres, 15000);
        QCOMPARE(failures.count(), 0); // answered from the event loop
        QVERIFY(failures.wait(1000));
        const auto error = failures[0][0].value<LocationError>();
        // The enumerator is cast because QCOMPARE wants both sides to have the same type, and the
        // error carries its code as an int.
        QCOMPARE(error.code, int(LocationError::SourceFailed));
        QVERIFY(!error.description.isEmpty());
        QVERIFY(!location.isRequesting());
    }

    void serialReceiverThatIsNotThereIsAnError()
    {
        QtLocation location("serial:/dev/no-such-gps");
        QSignalSpy failures(&location, &Location::failed);
        QSignalSpy timeouts(&location, &Location::timedOut);
        location.requestFix(Location::nearestTenMetres, 3000);
        // The wait of 2500 ends before the request's limit of 3000, so the failure has to be
        // reported on its own account and not as the result of running out of time.
        QVERIFY(failures.wait(2500));
        QCOMPARE(failures[0][0].value<LocationError>().code, int(LocationError::SourceFailed));
        QVERIFY(!location.isRequesting());
        QCOMPARE(timeouts.count(), 0);
    }

    void cancelledRequestStaysQuiet()
    {
        QtLocation location(fixture("fix.nmea"));
        QSignalSpy fixes(&location, &Location::fixReceived);
        QSignalSpy timeouts(&location, &Location::timedOut);
        // The short limit matters: the pause of 1500 below outlasts it, so the test would notice a
        // timer that cancel() left running as well as a late fix.
        location.requestFix(Location::nearestTenMetres, 500);
        location.cancel();
        QTest::qWait(1500);
        QCOMPARE(fixes.count() + timeouts.count(), 0);
    }

    // The three sources are added one at a time, from weakest to strongest: the configuration
    // file, then the environment variable, then the command line. Each load sees the earlier
    // sources too, so it shows which one wins.
    void nmeaLogIsASetting()
    {
        QTemporaryDir dir;
        const QString config = dir.filePath("larkway.conf");
        {
            // The inner block matters: QSettings writes its changes out when it is destroyed, so
            // the file is on disk before Settings::load reads it.
            QSettings file(config, QSettings::IniFormat);
            file.setValue("nmeaLog", "/from/config.nmea");
        }
        // Starts empty instead of copying the system's environment, so variables set on the
        // developer's machine cannot change the result.
        QProcessEnvironment environment;
        environment.insert("LARKWAY_CONFIG", config);
        QCOMPARE(Settings::load({"larkway"}, environment).nmeaLog, "/from/config.nmea");
        environment.insert("LARKWAY_NMEA_LOG", "/from/environment.nmea");
        QCOMPARE(Settings::load({"larkway"}, environment).nmeaLog, "/from/environment.nmea");
        QCOMPARE(Settings::load({"larkway", "--nmea-log", "/x.nmea"}, environment).nmeaLog,
                 "/x.nmea");
        QString help;
        // The help text comes back through the last argument; the argument before it is passed as
        // null because the test has no use for it.
        Settings::load({"larkway", "--help"}, environment, nullptr, &help);
        QVERIFY(help.contains("--nmea-log <file>"));
    }

    void distanceIsInMetres()
    {
        // 0.05 miles north of a point: the check-in limit.
        const double metres = 0.05 / 0.000621371192;
        // Turns an arc length into degrees of latitude by dividing by the earth's mean radius:
        // 80.467 m / 6371007.2 m is about 0.00001263 radians, or 0.000724 degrees.
        const double degrees = metres / 6371007.2 * 180.0 / M_PI;
        QVERIFY(qAbs(Location::distance(51.5, -0.12, 51.5 + degrees, -0.12) - metres) < 0.01);
        // Two equal points have to give exactly zero; rounding in the trigonometry must not leave
        // a small remainder or a NaN.
        QCOMPARE(Location::distance(10, 20, 10, 20), 0.0);
        // A quarter of the way round the equator.
        QVERIFY(qAbs(Location::distance(0, 0, 0, 90) - M_PI / 2 * 6371007.2) < 1);
    }
};

// Supplies main() with an application object. The moc file is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(QtDevicesTest)
#include "tst_qtdevices.moc"
