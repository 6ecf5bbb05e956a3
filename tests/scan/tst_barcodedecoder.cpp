/*
 * Checks that barcodes are read from pictures and from camera frames, with the names and texts the
 * app relies on. Test pictures are drawn by CodeImages, by HardFrames or by the ZXing writer, and
 * go either straight into BarcodeDecoder or through a FakeCamera into FrameDecoder. The direct
 * tests fix which symbologies are on and how payload bytes become text. The FrameDecoder tests fix
 * its states: busy while decoding, dropping frames that arrive meanwhile, and disarmed after a
 * find until it is armed again. Its results come as signals, so those tests wait on the event
 * loop.
 */
#include <QPainter>
#include <QtTest>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include "common/CodeImages.h"
#include "common/FakeCamera.h"
#include "common/HardFrames.h"
#include "scan/BarcodeDecoder.h"
#include "scan/FrameDecoder.h"

using Symbols = QList<Symbol>;

// Lets FrameFormat be stored in a QVariant, as test table columns require. The macro has to stand
// outside any namespace and before the type is first used in a table.
Q_DECLARE_METATYPE(CodeImages::FrameFormat)

namespace {

// A code of a symbology the other fixtures do not draw, from zxing-cpp's writer, scaled up with
// a quiet zone.
QImage written(ZXing::BarcodeFormat format, const std::string& text)
{
    // One-dimensional codes need a height to be drawn at, while the two-dimensional ones get their
    // height from their content, so the two kinds are treated differently below.
    const bool linear = ZXing::BarcodeFormats(ZXing::BarcodeFormat::LinearCodes).testFlag(format);
    // The writer's own margin is turned off because the quiet zone is added by hand. A height of 0
    // leaves the size of two-dimensional codes to the writer.
    const ZXing::BitMatrix bits =
        ZXing::MultiFormatWriter(format).setMargin(0).encode(text, 0, linear ? 40 : 0);
    const int scale = linear ? 3 : 5;
    // Twelve modules of white on each side: 36 pixels for linear codes and 60 for the others. A
    // code 21 modules wide thus becomes 21 * 5 + 2 * 60 = 225 pixels wide.
    const int quiet = 12 * scale;
    QImage image(bits.width() * scale + 2 * quiet, bits.height() * scale + 2 * quiet,
                 QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < bits.height(); ++y) {
        for (int x = 0; x < bits.width(); ++x) {
            if (bits.get(x, y))
                painter.fillRect(quiet + x * scale, quiet + y * scale, scale, scale, Qt::black);
        }
    }
    return image;
}

} // namespace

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
        // Draws the same text with a module size of 2, so that small codes are covered too.
        QTest::newRow("quest code, small modules")
            << CodeImages::qrCode(startCode, 2) << Symbols{{"QR-Code", startCode}};
        QTest::newRow("colour picture of a code")
            << CodeImages::qrCode(startCode).convertToFormat(QImage::Format_RGB32)
            << Symbols{{"QR-Code", startCode}};
        QTest::newRow("no code") << CodeImages::noCode() << Symbols{};
        // A null image has to give an empty list, the same answer as a picture without a code.
        QTest::newRow("blank") << QImage() << Symbols{};
        // The writer is given twelve digits and the scanner returns thirteen; the last one, 1, is
        // the check digit: 20 + 3 * 23 = 89, and 1 more makes 90.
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

    // Each symbology comes with the name and text the scanner has always given it: UPC-A and
    // UPC-E as the EAN-13 they stand for, Codabar with its start and stop characters; the
    // two-dimensional codes other than QR are not read at all.
    void symbologiesKeepTheirNamesAndTexts_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<Symbols>("expected");
        using F = ZXing::BarcodeFormat;
        // Seven digits go in and eight come out: the weighted sum is 60, already a multiple of
        // ten, so the check digit is 0.
        QTest::newRow("ean-8") << written(F::EAN8, "1234567") << Symbols{{"EAN-8", "12345670"}};
        // The check digit 2 completes the twelve digits of the UPC-A code, and a leading zero
        // makes them the thirteen of an EAN-13.
        QTest::newRow("upc-a") << written(F::UPCA, "03600029145")
                               << Symbols{{"EAN-13", "0036000291452"}};
        // UPC-E is a shortened UPC-A. With 6 as the last digit, 123456 expands to 12345 and 00006;
        // the number system 0 in front and the check digit 5 behind give 012345000065, and one
        // more zero makes it an EAN-13.
        QTest::newRow("upc-e") << written(F::UPCE, "0123456")
                               << Symbols{{"EAN-13", "0012345000065"}};
        QTest::newRow("codabar") << written(F::Codabar, "A12345B")
                                 << Symbols{{"Codabar", "A12345B"}};
        QTest::newRow("code 39") << written(F::Code39, "HELLO39")
                                 << Symbols{{"CODE-39", "HELLO39"}};
        QTest::newRow("code 93") << written(F::Code93, "HELLO93")
                                 << Symbols{{"CODE-93", "HELLO93"}};
        QTest::newRow("code 128") << written(F::Code128, "Hello-128")
                                  << Symbols{{"CODE-128", "Hello-128"}};
        // These three rows hold properly drawn codes, so the empty result shows that the symbology
        // is off and not that the picture is bad.
        QTest::newRow("data matrix is not read") << written(F::DataMatrix, "dm") << Symbols{};
        QTest::newRow("pdf417 is not read") << written(F::PDF417, "pdf417") << Symbols{};
        QTest::newRow("aztec is not read") << written(F::Aztec, "aztec") << Symbols{};
    }
    void symbologiesKeepTheirNamesAndTexts()
    {
        QFETCH(QImage, image);
        QFETCH(Symbols, expected);
        // A null picture would also decode to nothing, and the rows that expect no symbols would
        // then pass without testing anything.
        QVERIFY(!image.isNull());
        QCOMPARE(BarcodeDecoder::decode(image), expected);
    }

    void settingsSwitchSymbologiesOnAndOff()
    {
        const QImage upcA = written(ZXing::BarcodeFormat::UPCA, "03600029145");
        // With UPC-A enabled the same picture is reported under its own name with twelve digits,
        // without the zero that the EAN-13 form puts in front.
        QCOMPARE(BarcodeDecoder::decode(upcA, {{Symbology::UpcA, ScannerConfig::Enable, 1}}),
                 (Symbols{{"UPC-A", "036000291452"}}));
        const QImage qr = CodeImages::qrCode(QStringLiteral("abc"));
        // The general entry switches everything off and the one after it brings QR back, so the
        // specific setting has to win over the general one listed before it.
        const ScannerSettings noneButQr{{Symbology::All, ScannerConfig::Enable, 0},
                                        {Symbology::QrCode, ScannerConfig::Enable, 1}};
        QCOMPARE(BarcodeDecoder::decode(qr, noneButQr), (Symbols{{"QR-Code", "abc"}}));
        // The picture is one that the default settings read, so the empty result comes from the
        // settings.
        QCOMPARE(BarcodeDecoder::decode(CodeImages::ean13("400638133393"), noneButQr), Symbols{});
        QCOMPARE(BarcodeDecoder::decode(qr, {{Symbology::All, ScannerConfig::Enable, 0}}),
                 Symbols{});
    }

    // Payload bytes are UTF-8 where they are valid UTF-8 and Latin-1 otherwise, whatever
    // encoding the library would guess for them.
    void payloadBytesBecomeText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // Two multi-byte sequences of different length: c3 a9 is the accented letter and e2 82 ac
        // the euro sign.
        QTest::newRow("utf-8") << QByteArray("caf\xc3\xa9 \xe2\x82\xac")
                               << QStringLiteral("café €");
        // The byte e9 opens a three-byte sequence in UTF-8, but nothing follows it, so the payload
        // is invalid and is read as Latin-1.
        QTest::newRow("latin-1") << QByteArray("caf\xe9") << QStringLiteral("café");
        // 82 cannot begin a UTF-8 character, so these bytes fall back to Latin-1, where each byte
        // becomes the code point of the same value.
        QTest::newRow("shift-jis bytes stay latin-1")
            << QByteArray("\x82\xa0\x82\xa2") << QStringLiteral("\u0082\u00a0\u0082\u00a2");
        // The mark is valid UTF-8 and has to arrive as an ordinary first character instead of
        // being swallowed by the conversion.
        QTest::newRow("byte order mark kept")
            << QByteArray("\xef\xbb\xbfx") << QStringLiteral("\ufeffx");
    }
    void payloadBytesBecomeText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(BarcodeDecoder::decode(CodeImages::qrCode(bytes)), (Symbols{{"QR-Code", text}}));
    }

    // Camera frames that are hard to read, as a phone sees a printed code; each reads with the
    // right text, and none of the set gives a wrong one.
    void hardFramesAreRead_data()
    {
        // The rows carry only names, which have to match those in HardFrames::all() letter for
        // letter; a renamed frame fails at the lookup in the test.
        QTest::addColumn<QString>("name");
        for (const char* name :
             {"blur 1, 6 px modules", "blur 2, 8 px modules", "blur 3, 8 px modules",
              "contrast, 60 levels", "contrast, 40 levels", "contrast, 24 levels",
              "contrast, 30 levels in the dark", "modules, 2 px",
              "modules, 1.6 px", "rotation, 15 degrees", "rotation, 45 degrees, 2 px modules",
              "rotation, 200 degrees", "perspective, 1.5", "perspective, 2", "noise, 30 levels",
              "uneven light"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void hardFramesAreRead()
    {
        QFETCH(QString, name);
        // Static, so the frames are built for the first row and reused for the later ones.
        static const QList<HardFrames::Frame> frames = HardFrames::all();
        const auto frame = std::find_if(frames.begin(), frames.end(),
                                        [&](const HardFrames::Frame& f) { return f.name == name; });
        // Has to come before the iterator is used, since a name that is not found would leave it
        // at the end of the list.
        QVERIFY(frame != frames.end());
        QCOMPARE(BarcodeDecoder::decode(frame->image), (Symbols{{"QR-Code", HardFrames::text()}}));
    }
    void hardFramesGiveNoWrongText()
    {
        // Runs over the complete set, including frames that the table above may not name. A frame
        // that yields nothing is accepted here; a symbol with a different text is not.
        for (const HardFrames::Frame& frame : HardFrames::all()) {
            for (const Symbol& symbol : BarcodeDecoder::decode(frame.image))
                QCOMPARE(symbol.data, HardFrames::text());
        }
    }

    // Odd widths leave padding at the end of each grey row; the decoder must not read it.
    void oddWidthsAreReadRowByRow()
    {
        QImage code = CodeImages::qrCode(QStringLiteral("quest|2|15|evt"), 3);
        // QImage rows are padded to a multiple of four bytes, so a width of 101, for example,
        // takes 104 bytes per row. A decoder that assumed rows without gaps would see the picture
        // slanted.
        QImage wide(code.width() + 3, code.height() + 1, QImage::Format_Grayscale8);
        wide.fill(Qt::white);
        // The temporary painter is destroyed at the end of the statement, so painting is finished
        // before the image is decoded.
        QPainter(&wide).drawImage(0, 0, code);
        QCOMPARE(BarcodeDecoder::decode(wide), (Symbols{{"QR-Code", "quest|2|15|evt"}}));
    }

    // Bytes that are not text come back one character per byte (read as Latin-1),
    // NUL included.
    void binaryBytesKeepEveryByte()
    {
        QByteArray bytes;
        // Contains each byte value once, starting with NUL. From 0x80 on the bytes do not form
        // valid UTF-8, so the whole payload takes the Latin-1 path.
        for (int i = 0; i < 256; ++i)
            bytes.append(char(i));
        const Symbols symbols = BarcodeDecoder::decode(CodeImages::qrCode(bytes));
        QCOMPARE(symbols.size(), 1);
        // A length of 256 shows that the text was not cut off at the NUL in front and that no two
        // bytes were merged into one character.
        QCOMPARE(symbols[0].data.size(), 256);
        QCOMPARE(symbols[0].data.toLatin1(), bytes);
    }

    // The Interleaved 2 of 5 image is a real code: the library's defaults read it.
    void interleaved2of5IsReadOnlyWithTheLibraryDefaults()
    {
        const QImage image = CodeImages::interleaved2of5("1234567890");
        // An empty settings list means the library's defaults, which is not the same as leaving
        // the argument out: without it this picture gives no symbols.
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
        // The two codes stand side by side with 20 white pixels between them, and the picture is
        // as high as the taller one.
        QImage both(qr.width() + ean.width() + 20, qMax(qr.height(), ean.height()),
                    QImage::Format_Grayscale8);
        both.fill(Qt::white);
        QPainter painter(&both);
        painter.drawImage(0, 0, qr);
        painter.drawImage(qr.width() + 20, 0, ean);
        // Ends painting explicitly, because the painter is still in scope when the picture is
        // decoded.
        painter.end();
        const Symbols symbols = BarcodeDecoder::decode(both);
        QCOMPARE(symbols.size(), 2);
        // Looks the symbols up by content, so the test does not depend on the order in which they
        // are found.
        QVERIFY(symbols.contains(Symbol{"QR-Code", "prize|x|Mug|4"}));
        QVERIFY(symbols.contains(Symbol{"EAN-13", "5901234123457"}));
    }

    void framesAreDecodedUntilTheFirstCode_data()
    {
        QTest::addColumn<CodeImages::FrameFormat>("format");
        // Extra bytes at the end of each row, as camera buffers often have; with a value above
        // zero the stride no longer equals the width times the pixel size.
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
        // The decoder is busy as soon as the frame is fed, so decoding does not finish inside the
        // call, and the result has to be waited for.
        QVERIFY(decoder.isBusy());
        QTRY_VERIFY(!decoder.isBusy());
        QCOMPARE(found.count(), 0);
        QCOMPARE(noCode.count(), 0); // camera frames without a code pass silently

        // The two codes differ in their last character alone, so the reported text tells which of
        // the two frames was decoded.
        const QString first = QStringLiteral("points|a|5|5|1");
        const QString second = QStringLiteral("points|a|5|5|2");
        sink.feedFrame(frame(CodeImages::qrCode(first)));
        // Fed without returning to the event loop, so the decoder is still working on the first
        // code; this frame is the one counted as dropped below.
        sink.feedFrame(frame(CodeImages::qrCode(second)));
        QVERIFY(found.wait(5000));
        QCOMPARE(found.count(), 1);
        QCOMPARE(found[0][0].value<QList<Symbol>>(), (QList<Symbol>{{"QR-Code", first}}));
        QCOMPARE(decoder.droppedFrames(), 1);

        // Handed over once: later codes are ignored until the decoder is re-armed.
        QVERIFY(!decoder.isArmed());
        // A disarmed decoder does not even start on a frame, which is why it is not busy right
        // after the feed.
        sink.feedFrame(frame(CodeImages::qrCode(second)));
        QVERIFY(!decoder.isBusy());
        decoder.rearm();
        sink.feedFrame(frame(CodeImages::qrCode(second)));
        QVERIFY(found.wait(5000));
        // The same code that was dropped and then ignored is now read, so neither of those earlier
        // frames left anything behind.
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
        // The large frame without a code occupies the decoder, and the three that follow arrive in
        // the same turn of the event loop.
        sink.feedFrame(CodeImages::noCode(640, 480));
        for (int i = 0; i < 3; ++i)
            sink.feedFrame(CodeImages::qrCode(QStringLiteral("x|1")));
        QCOMPARE(decoder.droppedFrames(), 3);
        QTRY_VERIFY(!decoder.isBusy());
        // The dropped frames did hold a code, so a find here would mean that one of them had been
        // queued after all.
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

        // The picture holds a real code of a symbology that the app's settings switch off, which
        // counts as having no code. Unlike a camera frame, a still picture reports this.
        decoder.decodeImage(CodeImages::interleaved2of5("1234567890"));
        QVERIFY(noCode.wait(5000));
        QCOMPARE(found.count(), 0);

        // A picture offered during a frame's decode waits for it instead of being dropped.
        sink.feedFrame(CodeImages::noCode(640, 480));
        decoder.decodeImage(CodeImages::ean13("400638133393"));
        QVERIFY(found.wait(5000));
        QCOMPARE(found[0][0].value<QList<Symbol>>(), (QList<Symbol>{{"EAN-13", "4006381333931"}}));
        // Still the one signal from the first picture: the camera frame without a code that was
        // decoded in between did not add to it.
        QCOMPARE(noCode.count(), 1);
    }
};

// Creates a plain core application, which is enough because the pictures are drawn in memory and
// no window is opened.
QTEST_GUILESS_MAIN(BarcodeDecoderTest)
#include "tst_barcodedecoder.moc"
