#include <QPainter>
#include <QtTest>

#include "common/CodeImages.h"
#include "common/FakeCamera.h"
#include "scan/BarcodeDecoder.h"
#include "scan/FrameDecoder.h"

using Symbols = QList<Symbol>;

Q_DECLARE_METATYPE(CodeImages::FrameFormat)

class BarcodeDecoderTest : public QObject {
    Q_OBJECT

private slots:
    void decodesWhatTheAppScans_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<Symbols>("expected");

        const QString startCode = QStringLiteral("73746172747c317c3330");
        QTest::newRow("quest code")
            << CodeImages::qrCode(startCode) << Symbols{{"QR-Code", startCode}};
        QTest::newRow("quest code, small modules")
            << CodeImages::qrCode(startCode, 2) << Symbols{{"QR-Code", startCode}};
        QTest::newRow("colour picture of a code")
            << CodeImages::qrCode(startCode).convertToFormat(QImage::Format_RGB32)
            << Symbols{{"QR-Code", startCode}};
        QTest::newRow("no code") << CodeImages::noCode() << Symbols{};
        QTest::newRow("blank") << QImage() << Symbols{};
        QTest::newRow("ean-13 with its check digit")
            << CodeImages::ean13("400638133393") << Symbols{{"EAN-13", "4006381333931"}};
        QTest::newRow("interleaved 2 of 5 is off")
            << CodeImages::interleaved2of5("1234567890") << Symbols{};
    }
    void decodesWhatTheAppScans()
    {
        QFETCH(QImage, image);
        QFETCH(Symbols, expected);
        QCOMPARE(BarcodeDecoder::decode(image), expected);
    }

    // Odd widths leave padding at the end of each grey row; the decoder must not read it.
    void oddWidthsAreReadRowByRow()
    {
        QImage code = CodeImages::qrCode(QStringLiteral("quest|2|15|evt"), 3);
        QImage wide(code.width() + 3, code.height() + 1, QImage::Format_Grayscale8);
        wide.fill(Qt::white);
        QPainter(&wide).drawImage(0, 0, code);
        QCOMPARE(BarcodeDecoder::decode(wide), (Symbols{{"QR-Code", "quest|2|15|evt"}}));
    }

    // Bytes that are not text come back one character per byte (zbar reads them as Latin-1),
    // NUL included.
    void binaryBytesKeepEveryByte()
    {
        QByteArray bytes;
        for (int i = 0; i < 256; ++i)
            bytes.append(char(i));
        const Symbols symbols = BarcodeDecoder::decode(CodeImages::qrCode(bytes));
        QCOMPARE(symbols.size(), 1);
        QCOMPARE(symbols[0].data.size(), 256);
        QCOMPARE(symbols[0].data.toLatin1(), bytes);
    }

    // The Interleaved 2 of 5 image is a real code: zbar's defaults read it.
    void interleaved2of5IsReadOnlyWithTheLibraryDefaults()
    {
        const QImage image = CodeImages::interleaved2of5("1234567890");
        QCOMPARE(BarcodeDecoder::decode(image, {}), (Symbols{{"I2/5", "1234567890"}}));
        QCOMPARE(BarcodeDecoder::decode(image, BarcodeDecoder::appSettings()), Symbols{});
        // Switching a symbology off leaves the others alone.
        QCOMPARE(BarcodeDecoder::decode(CodeImages::qrCode(QStringLiteral("abc")),
                                        BarcodeDecoder::appSettings())
                     .size(),
                 1);
    }

    void everySymbolOfOnePictureIsReported()
    {
        const QImage qr = CodeImages::qrCode(QStringLiteral("prize|x|Mug|4"));
        const QImage ean = CodeImages::ean13("590123412345");
        QImage both(qr.width() + ean.width() + 20, qMax(qr.height(), ean.height()),
                    QImage::Format_Grayscale8);
        both.fill(Qt::white);
        QPainter painter(&both);
        painter.drawImage(0, 0, qr);
        painter.drawImage(qr.width() + 20, 0, ean);
        painter.end();
        const Symbols symbols = BarcodeDecoder::decode(both);
        QCOMPARE(symbols.size(), 2);
        QVERIFY(symbols.contains(Symbol{"QR-Code", "prize|x|Mug|4"}));
        QVERIFY(symbols.contains(Symbol{"EAN-13", "5901234123457"}));
    }

    void framesAreDecodedUntilTheFirstCode_data()
    {
        QTest::addColumn<CodeImages::FrameFormat>("format");
        QTest::addColumn<int>("padding");
        using F = CodeImages::FrameFormat;
        QTest::newRow("bgra") << F::Bgra << 0;
        QTest::newRow("rgbx, padded rows") << F::Rgbx << 12;
        QTest::newRow("rgb24, padded rows") << F::Rgb24 << 3;
        QTest::newRow("grey") << F::Grey << 0;
        QTest::newRow("grey, padded rows") << F::Grey << 20;
        QTest::newRow("nv12, padded rows") << F::Nv12 << 64;
        QTest::newRow("yuyv") << F::Yuyv << 0;
        QTest::newRow("uyvy, padded rows") << F::Uyvy << 8;
    }
    void framesAreDecodedUntilTheFirstCode()
    {
        QFETCH(CodeImages::FrameFormat, format);
        QFETCH(int, padding);
        auto frame = [&](const QImage& image) {
            return CodeImages::cameraFrame(image, format, padding);
        };
        FakeCamera sink;
        sink.available = true;
        sink.start();
        FrameDecoder decoder;
        decoder.setScannerSettings(BarcodeDecoder::appSettings());
        decoder.setCamera(&sink);
        QSignalSpy found(&decoder, &FrameDecoder::symbolsFound);
        QSignalSpy noCode(&decoder, &FrameDecoder::imageHasNoCode);

        sink.feedFrame(frame(CodeImages::noCode()));
        QVERIFY(decoder.isBusy());
        QTRY_VERIFY(!decoder.isBusy());
        QCOMPARE(found.count(), 0);
        QCOMPARE(noCode.count(), 0); // camera frames without a code pass silently

        const QString first = QStringLiteral("points|a|5|5|1");
        const QString second = QStringLiteral("points|a|5|5|2");
        sink.feedFrame(frame(CodeImages::qrCode(first)));
        sink.feedFrame(frame(CodeImages::qrCode(second)));
        QVERIFY(found.wait(5000));
        QCOMPARE(found.count(), 1);
        QCOMPARE(found[0][0].value<QList<Symbol>>(), (QList<Symbol>{{"QR-Code", first}}));
        QCOMPARE(decoder.droppedFrames(), 1);

        // Handed over once: later codes are ignored until the decoder is re-armed.
        QVERIFY(!decoder.isArmed());
        sink.feedFrame(frame(CodeImages::qrCode(second)));
        QVERIFY(!decoder.isBusy());
        decoder.rearm();
        sink.feedFrame(frame(CodeImages::qrCode(second)));
        QVERIFY(found.wait(5000));
        QCOMPARE(found[1][0].value<QList<Symbol>>(), (QList<Symbol>{{"QR-Code", second}}));
    }

    // A frame that arrives while a decode runs is gone, not queued behind it.
    void framesWhileBusyAreDropped()
    {
        FakeCamera sink;
        sink.available = true;
        sink.start();
        FrameDecoder decoder;
        decoder.setCamera(&sink);
        QSignalSpy found(&decoder, &FrameDecoder::symbolsFound);
        sink.feedFrame(CodeImages::noCode(640, 480));
        for (int i = 0; i < 3; ++i)
            sink.feedFrame(CodeImages::qrCode(QStringLiteral("x|1")));
        QCOMPARE(decoder.droppedFrames(), 3);
        QTRY_VERIFY(!decoder.isBusy());
        QCOMPARE(found.count(), 0);

        decoder.setCamera(nullptr); // stops listening
        sink.feedFrame(CodeImages::qrCode(QStringLiteral("x|1")));
        QVERIFY(!decoder.isBusy());
    }

    void stillPicturesSayWhenTheyHoldNoCode()
    {
        FakeCamera sink;
        sink.available = true;
        sink.start();
        FrameDecoder decoder;
        decoder.setScannerSettings(BarcodeDecoder::appSettings());
        decoder.setCamera(&sink);
        QSignalSpy found(&decoder, &FrameDecoder::symbolsFound);
        QSignalSpy noCode(&decoder, &FrameDecoder::imageHasNoCode);

        decoder.decodeImage(CodeImages::interleaved2of5("1234567890"));
        QVERIFY(noCode.wait(5000));
        QCOMPARE(found.count(), 0);

        // A picture offered during a frame's decode waits for it instead of being dropped.
        sink.feedFrame(CodeImages::noCode(640, 480));
        decoder.decodeImage(CodeImages::ean13("400638133393"));
        QVERIFY(found.wait(5000));
        QCOMPARE(found[0][0].value<QList<Symbol>>(), (QList<Symbol>{{"EAN-13", "4006381333931"}}));
        QCOMPARE(noCode.count(), 1);
    }
};

QTEST_GUILESS_MAIN(BarcodeDecoderTest)
#include "tst_barcodedecoder.moc"
