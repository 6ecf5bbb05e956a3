#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

#include "common/CodeImages.h"
#include "imaging/JpegFrame.h"
#include "platform/MjpegFrames.h"
#include "scan/BarcodeDecoder.h"

using CodeImages::JpegKind;

namespace {

// A 1280 x 720 frame, as a webcam sends, with a QR code of `code` in it.
QImage scene(const QString& code)
{
    QImage frame = CodeImages::noCode(1280, 720).convertToFormat(QImage::Format_RGB32);
    QPainter painter(&frame);
    painter.drawImage(400, 150, CodeImages::qrCode(code, 4));
    return frame;
}

QString codeIn(const CameraFrame& frame)
{
    const QList<Symbol> symbols = BarcodeDecoder::decode(frame, BarcodeDecoder::appSettings());
    return symbols.size() == 1 ? symbols[0].data : QString();
}

// `jpeg` with the size in its start-of-frame header replaced.
QByteArray withSize(QByteArray jpeg, int width, int height)
{
    for (qsizetype i = 2; i + 8 < jpeg.size(); ++i)
        if (uchar(jpeg[i]) == 0xff && (uchar(jpeg[i + 1]) == 0xc0 || uchar(jpeg[i + 1]) == 0xc2)) {
            jpeg[i + 5] = char(height >> 8), jpeg[i + 6] = char(height);
            jpeg[i + 7] = char(width >> 8), jpeg[i + 8] = char(width);
            return jpeg;
        }
    return {};
}

} // namespace

class MjpegFramesTest : public QObject {
    Q_OBJECT

private slots:
    void everyKindOfJpegIsRead_data()
    {
        QTest::addColumn<JpegKind>("kind");
        QTest::newRow("Qt's writer") << JpegKind::Qt420;
        QTest::newRow("progressive") << JpegKind::QtProgressive;
        QTest::newRow("4:2:0") << JpegKind::Turbo420;
        QTest::newRow("4:2:2") << JpegKind::Turbo422;
        QTest::newRow("4:4:4") << JpegKind::Turbo444;
        QTest::newRow("4:4:0") << JpegKind::Turbo440;
        QTest::newRow("4:1:1") << JpegKind::Turbo411;
        QTest::newRow("grey") << JpegKind::TurboGrey;
    }
    void everyKindOfJpegIsRead()
    {
        QFETCH(JpegKind, kind);
        const QString code = QStringLiteral("points|a|5|5|1");
        const QImage picture = scene(code);
        const QByteArray bytes = CodeImages::jpeg(picture, kind);
        QVERIFY(!bytes.isEmpty());

        MjpegFrames frames;
        QSignalSpy decoded(&frames, &MjpegFrames::frameDecoded);
        frames.offer(JpegFrame::fromBytes(bytes));
        QVERIFY(frames.isBusy());
        QCOMPARE(decoded.count(), 0); // never on the caller's thread
        QVERIFY(decoded.wait(5000));
        const auto frame = decoded[0][0].value<CameraFrame>();
        // A luma plane without row padding, so the decoder reads it as it lies; the chroma
        // beside it.
        QCOMPARE(frame.layout, CameraFrame::Layout::Luma);
        QCOMPARE(frame.chroma, kind == JpegKind::TurboGrey ? CameraFrame::Chroma::None
                                                           : CameraFrame::Chroma::PlanarUV);
        QCOMPARE(frame.size(), picture.size());
        QCOMPARE(frame.planes[0].stride, picture.width());
        QCOMPARE(codeIn(frame), code);
        // The quiet zone is white and the finder pattern's ring black, give or take the
        // compression.
        QVERIFY(frame.planes[0].bits[152 * 1280 + 402] > 230);
        QVERIFY(frame.planes[0].bits[168 * 1280 + 418] < 30);
        QVERIFY(!frames.isBusy());
    }

    // The preview and the still of an MJPEG frame are in the picture's colours, whatever its
    // chroma subsampling, and at sizes that are no multiple of it.
    void colourIsKept_data()
    {
        QTest::addColumn<JpegKind>("kind");
        QTest::addColumn<QSize>("size");
        const std::pair<const char*, JpegKind> kinds[] = {
            {"4:2:0", JpegKind::Turbo420}, {"4:2:2", JpegKind::Turbo422},
            {"4:4:4", JpegKind::Turbo444}, {"4:4:0", JpegKind::Turbo440},
            {"4:1:1", JpegKind::Turbo411}, {"Qt's writer", JpegKind::Qt420}};
        for (const auto& [name, kind] : kinds) {
            QTest::addRow("%s", name) << kind << QSize(192, 64);
            QTest::addRow("%s, odd size", name) << kind << QSize(189, 63);
        }
    }
    void colourIsKept()
    {
        QFETCH(JpegKind, kind);
        QFETCH(QSize, size);
        // Blocks of strong and muted colours, and grey, so both the hue and the levels show.
        const QColor colours[] = {Qt::red,
                                  Qt::green,
                                  Qt::blue,
                                  Qt::yellow,
                                  Qt::white,
                                  Qt::black,
                                  QColor(200, 120, 40),
                                  QColor(40, 90, 160),
                                  QColor(128, 128, 128),
                                  QColor(90, 160, 90),
                                  QColor(230, 180, 200),
                                  QColor(60, 30, 80)};
        const int columns = 6, block = 32;
        QImage picture(size, QImage::Format_RGB32);
        QPainter painter(&picture);
        for (int i = 0; i < 12; ++i)
            painter.fillRect(i % columns * block, i / columns * block, block, block, colours[i]);
        painter.end();
        const CameraFrame frame = JpegFrame::fromBytes(CodeImages::jpeg(picture, kind)).decode();
        QVERIFY(frame.isValid());
        QCOMPARE(frame.size(), size);

        // The still, and previews enlarged twice and shrunk to half, near each block's middle.
        const QImage still = frame.toImage();
        const QImage large = frame.preview(size * 2);
        const QImage small = frame.preview(size / 2);
        QCOMPARE(large.size(), size * 2);
        for (int i = 0; i < 12; ++i) {
            const QPoint middle(i % columns * block + block / 2, i / columns * block + block / 2);
            const QRgb expected = picture.pixel(middle);
            for (const QRgb seen :
                 {still.pixel(middle), large.pixel(middle * 2), small.pixel(middle / 2)}) {
                const int off = std::max({qAbs(qRed(seen) - qRed(expected)),
                                          qAbs(qGreen(seen) - qGreen(expected)),
                                          qAbs(qBlue(seen) - qBlue(expected))});
                if (off > 8)
                    QFAIL(qPrintable(QString("block %1: %2 for %3")
                                         .arg(i)
                                         .arg(QColor(seen).name(), QColor(expected).name())));
            }
        }
    }

    // A webcam's frame cut short on the cable, or damaged, is skipped, and the next whole one
    // is read as usual.
    void brokenFramesAreSkipped_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray whole = CodeImages::jpeg(scene(QStringLiteral("whole")));
        const QByteArray png = CodeImages::fileBytes(CodeImages::qrCode(QStringLiteral("png")), "PNG");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not a JPEG") << png;
        QTest::newRow("start marker only") << whole.left(2);
        QTest::newRow("header without data") << whole.left(700);
        QTest::newRow("cut in half") << whole.left(whole.size() / 2);
        QTest::newRow("end marker missing") << whole.left(whole.size() - 2);
        QTest::newRow("noise after the start marker")
            << whole.left(2) + QByteArray(4000, char(0x5a));
        QTest::newRow("no width") << withSize(whole, 0, 720);
        QTest::newRow("65535 x 65535") << withSize(whole, 65535, 65535);
        QTest::newRow("wider than the data") << withSize(whole, 4096, 720);
    }
    void brokenFramesAreSkipped()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!JpegFrame::fromBytes(bytes).decode().isValid());
        // The decoder of this thread is as good as new afterwards.
        QVERIFY(JpegFrame::fromBytes(CodeImages::jpeg(scene("x"))).decode().isValid());

        MjpegFrames frames;
        QSignalSpy decoded(&frames, &MjpegFrames::frameDecoded);
        frames.offer(JpegFrame::fromBytes(bytes));
        QTRY_COMPARE(frames.skippedFrames(), 1);
        QVERIFY(!frames.isBusy());
        QCOMPARE(decoded.count(), 0);

        const QString code = QStringLiteral("after the broken one");
        frames.offer(JpegFrame::fromBytes(CodeImages::jpeg(scene(code))));
        QVERIFY(decoded.wait(5000));
        QCOMPARE(codeIn(decoded[0][0].value<CameraFrame>()), code);
    }

    // Frames offered while one decodes replace each other: the one decoding and the newest are
    // the only ones read, whatever came between.
    void onlyTheNewestWaitingFrameIsKept()
    {
        QList<QByteArray> jpegs;
        for (int i = 0; i < 12; ++i)
            jpegs << CodeImages::jpeg(scene(QStringLiteral("frame %1").arg(i)));
        MjpegFrames frames;
        QSignalSpy decoded(&frames, &MjpegFrames::frameDecoded);
        for (const QByteArray& jpeg : jpegs)
            frames.offer(JpegFrame::fromBytes(jpeg));
        QTRY_VERIFY(!frames.isBusy());
        QTRY_COMPARE(decoded.count(), 2);
        QTest::qWait(50);
        QCOMPARE(decoded.count(), 2);
        QCOMPARE(codeIn(decoded[0][0].value<CameraFrame>()), "frame 0");
        QCOMPARE(codeIn(decoded[1][0].value<CameraFrame>()), "frame 11");
        QCOMPARE(frames.droppedFrames(), 10);
    }

    // Once stopped, neither the waiting frame nor the one decoding arrives; the next offer
    // decodes as usual.
    void stopDropsWhatIsPending()
    {
        const QByteArray jpeg = CodeImages::jpeg(scene(QStringLiteral("stopped")));
        MjpegFrames frames;
        QSignalSpy decoded(&frames, &MjpegFrames::frameDecoded);
        frames.offer(JpegFrame::fromBytes(jpeg));
        frames.offer(JpegFrame::fromBytes(jpeg));
        frames.stop();
        QTRY_VERIFY(!frames.isBusy());
        QTest::qWait(50);
        QCOMPARE(decoded.count(), 0);

        // Started again while the decode from before the stop runs: only the new frame comes.
        frames.offer(JpegFrame::fromBytes(jpeg));
        frames.stop();
        const QString code = QStringLiteral("started again");
        frames.offer(JpegFrame::fromBytes(CodeImages::jpeg(scene(code))));
        QVERIFY(decoded.wait(5000));
        QTRY_VERIFY(!frames.isBusy());
        QTest::qWait(50);
        QCOMPARE(decoded.count(), 1);
        QCOMPARE(codeIn(decoded[0][0].value<CameraFrame>()), code);
    }

    // The decoder, or whoever listens to it, may go while a frame decodes (the camera or the
    // screen closed): the decode finishes on its own copy and its result reaches nobody.
    void goingAwayWhileAFrameDecodesIsSafe()
    {
        const QByteArray jpeg = CodeImages::jpeg(scene(QStringLiteral("gone")));
        int heard = 0;
        {
            auto* frames = new MjpegFrames;
            auto* listener = new QObject;
            connect(frames, &MjpegFrames::frameDecoded, listener, [&heard] { ++heard; });
            frames->offer(JpegFrame::fromBytes(jpeg));
            frames->offer(JpegFrame::fromBytes(jpeg));
            delete listener;
            QTRY_VERIFY(!frames->isBusy());
            QTest::qWait(50);
            delete frames;
        }
        {
            auto* frames = new MjpegFrames;
            connect(frames, &MjpegFrames::frameDecoded, this, [&heard] { ++heard; });
            frames->offer(JpegFrame::fromBytes(jpeg));
            frames->offer(JpegFrame::fromBytes(jpeg));
            delete frames;
        }
        QThreadPool::globalInstance()->waitForDone();
        QTest::qWait(50);
        QCOMPARE(heard, 0);
    }
};

QTEST_MAIN(MjpegFramesTest)
#include "tst_mjpegframes.moc"
