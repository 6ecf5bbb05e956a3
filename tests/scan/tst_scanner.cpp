/*
 * Drives the code scanner from outside, with a simulated camera and picture files, and checks
 * which texts reach its receiver. Home plays the owner: it gives ScannerControl a callback that
 * appends every delivered list to reads, and the tests compare reads with the codes they fed.
 * Results can arrive after the call that caused them, so the tests poll for them, and let the
 * event loop run before claiming that nothing came. A new tap on the scan button replaces a closed
 * reader, so a reader pointer is good for one opening only.
 */
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "app/PreferenceKeys.h"
#include "common/CodeImages.h"
#include "common/Screenshots.h"
#include "common/TestDevice.h"
#include "scan/ReaderScreen.h"
#include "scan/ScannerControl.h"
#include "ui/AppFonts.h"

using TorchMode = ReaderScreen::TorchMode;

// The home screen as the scanner sees it: a phone-sized window and the control it owns.
struct Home {
    explicit Home(int screenHeight = 568)
    {
        // A height of 480 selects the iPhone35 layout and any other height iPhone4Plus. It is set
        // before the control exists, so overlays are built for the right size.
        device.storyboard.setLayout(screenHeight == 480 ? Storyboard::iPhone35
                                                        : Storyboard::iPhone4Plus,
                                    QSize(Storyboard::screenWidth, screenHeight));
        window.resize(320, screenHeight);
        window.show();
        // The callback captures this, so a Home must stay where it was built; its QWidget member
        // already rules out copying.
        control = std::make_unique<ScannerControl>(
            device.platform, [this](const QStringList& texts) { reads << texts; });
    }

    QAbstractButton* lightSwitch() const
    {
        // Looked up in the current reader at each call, so after a reopening it gives the new
        // switch. The scan button must have been tapped first, as reader() is null until then.
        return control->reader()->findChild<QAbstractButton*>("lightSwitch");
    }
    QToolButton* cancelButton() const
    {
        return control->reader()->findChild<QToolButton*>("btnCancel");
    }
    QString picture(const QString& name, const QImage& image) const
    {
        const QString path = device.root.filePath(name);
        CodeImages::savePng(image, path);
        return path;
    }

    // Declared first so that it outlives the control, which is built from its platform.
    TestDevice device;
    QWidget window;
    std::unique_ptr<ScannerControl> control;
    QList<QStringList> reads;
};

class ScannerTest : public QObject {
    Q_OBJECT

private slots:
    // The fonts must be there before any test runs: the open dialog test asks which family is
    // really in use, and an unregistered one would be replaced by a fallback.
    void initTestCase() { AppFonts::registerFonts(); }

    // While the preference says the team name prompt is up, a tap creates no reader at all. The
    // same tap works once the flag is cleared.
    void scanButtonWaitsForTheTeamNamePrompt()
    {
        Home home;
        home.device.preferences.setString(Key::teamPromptPresent, yes);
        home.control->scanButtonTapped(&home.window);
        QVERIFY(!home.control->reader());

        home.device.preferences.setString(Key::teamPromptPresent, no);
        home.control->scanButtonTapped(&home.window);
        ReaderScreen* reader = home.control->reader();
        QVERIFY(reader);
        QVERIFY(reader->isPresented());
        QVERIFY(reader->isVisible());
        QCOMPARE(reader->geometry(), home.window.rect());
        QCOMPARE(reader->torchMode(), TorchMode::Off);
        QVERIFY(reader->cameraOverlayView());
        // The single setting gives Enable the value 0 for Interleaved 2 of 5, which switches that
        // symbology off. The hint test below shows such a code going unread.
        QCOMPARE(reader->scannerSettings().size(), 1);
        QCOMPARE(reader->scannerSettings()[0].symbology, Symbology::Interleaved2of5);
        QCOMPARE(reader->scannerSettings()[0].config, ScannerConfig::Enable);
        QCOMPARE(reader->scannerSettings()[0].value, 0);
    }

    void overlayLaysOutTheToolbarAndWatermark_data()
    {
        QTest::addColumn<int>("height");
        QTest::newRow("480 points") << 480;
        QTest::newRow("568 points") << 568;
    }
    void overlayLaysOutTheToolbarAndWatermark()
    {
        QFETCH(int, height);
        Home home(height);
        // The test owns the returned overlay. The smart pointer frees it even when a failed check
        // returns early.
        std::unique_ptr<QWidget> overlay(home.control->setOverlayPickerView());
        QCOMPARE(overlay->size(), QSize(320, height));
        QVERIFY(!overlay->autoFillBackground()); // the camera picture shows through

        QWidget* toolbar = overlay->findChild<QWidget*>("toolbar");
        // The toolbar takes the bottom 60 points: at height 480 its top is at 420, at 568 it is at
        // 508.
        QCOMPARE(toolbar->geometry(), QRect(0, height - 60, 320, 60));
        // Showing the overlay runs its pending layouts, so the positions of the button and the
        // switch can be compared afterwards.
        overlay->show();
        auto* cancel = overlay->findChild<QToolButton*>("btnCancel");
        auto* torch = overlay->findChild<QAbstractButton*>("lightSwitch");
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        QVERIFY(!torch->isChecked());
        QVERIFY(cancel->geometry().center().x() < torch->geometry().center().x());
        QVERIFY(torch->geometry().right() > 320 - 30); // pushed right by the flexible space

        auto* watermark = overlay->findChild<QLabel*>("imgWatermark");
        // Centred at the top edge: (320 - 100) / 2 = 110.
        QCOMPARE(watermark->geometry(), QRect(110, 0, 100, 47));
    }

    // The torch is left on when the first scanner closes, so a second scanner that inherited the
    // state would show it. Switch, reader and control must agree after every change.
    void torchFollowsTheSwitchAndEveryScannerStartsDark()
    {
        Home home;
        home.control->scanButtonTapped(&home.window);
        // A guarded pointer, because this reader is deleted during the test; it turns null at that
        // moment, which the last check waits for.
        QPointer<ReaderScreen> first = home.control->reader();
        home.lightSwitch()->click();
        QVERIFY(home.control->isTorchOn());
        QCOMPARE(first->torchMode(), TorchMode::On);
        saveScreenshot(&home.window, QStringLiteral("scanner-torch-on"));

        home.cancelButton()->click();
        // Cancel closes and hides the reader but does not delete it yet, so it can still be asked.
        QVERIFY(!first->isPresented());
        QVERIFY(first->isHidden());

        home.control->scanButtonTapped(&home.window);
        ReaderScreen* second = home.control->reader();
        // The first reader still exists here, so differing addresses do prove a new object.
        QVERIFY(second != first.data());
        QVERIFY(!home.lightSwitch()->isChecked());
        QCOMPARE(second->torchMode(), TorchMode::Off);
        QVERIFY(!home.control->isTorchOn());

        // Both directions are tried on the second reader, to show that its switch is wired like
        // the first one's.
        home.lightSwitch()->click();
        QCOMPARE(second->torchMode(), TorchMode::On);
        QVERIFY(home.control->isTorchOn());
        home.lightSwitch()->click();
        QCOMPARE(second->torchMode(), TorchMode::Off);
        QVERIFY(!home.control->isTorchOn());

        // The replaced reader is gone once the event loop has run.
        QTRY_VERIFY(!first);
    }

    void cancelClosesWithNothingRead()
    {
        Home home;
        home.control->dismissReader(); // never opened: nothing to close
        home.control->scanButtonTapped(&home.window);
        saveScreenshot(&home.window, QStringLiteral("scanner-no-camera"));
        home.cancelButton()->click();
        QVERIFY(!home.control->reader()->isPresented());
        QVERIFY(home.control->reader()->isHidden());
        home.control->dismissReader(); // closed already

        // Escape is Cancel on a desktop.
        home.control->scanButtonTapped(&home.window);
        // Qt fires window shortcuts only in an active window, so the window is activated before
        // the key is sent.
        home.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&home.window));
        QTest::keyClick(home.control->reader(), Qt::Key_Escape);
        QVERIFY(!home.control->reader()->isPresented());

        // One turn of the event loop lets a queued read arrive before the checks that there was
        // none and that no alert was raised.
        QCoreApplication::processEvents();
        QVERIFY(home.reads.isEmpty());
        QCOMPARE(home.device.alerts.count(), 0);
    }

    void cameraFramesAreReadWhileTheScannerIsUp()
    {
        Home home;
        // Set before the tap, because the reader starts the camera as it opens.
        home.device.camera.available = true;
        home.control->scanButtonTapped(&home.window);
        QPointer<ReaderScreen> reader = home.control->reader();
        QVERIFY(reader->hasCamera());
        QVERIFY(reader->findChild<QWidget*>("noCameraView")->isHidden());
        QVERIFY(home.device.camera.isActive());

        // The preview fills the screen; a frame without a code passes silently.
        QVERIFY(home.device.camera.feedFrame(CodeImages::noCode(1280, 720)));
        auto* preview = reader->findChild<QLabel*>("cameraView");
        QVERIFY(!preview->pixmap().isNull());
        // Compared in device-independent units, so the check also holds on a display with more
        // than one pixel per point.
        QCOMPARE(preview->pixmap().deviceIndependentSize().toSize(), preview->size());

        home.lightSwitch()->click();
        QVERIFY(home.device.camera.torch());

        const QString code = QStringLiteral("points|a|5|5|1");
        // Each poll feeds a fresh frame until a read arrives, so one frame passed over does not
        // fail the test. The code comes in NV12, a format in which cameras deliver brightness and
        // colour separately.
        QTRY_VERIFY(home.device.camera.feedFrame(CodeImages::cameraFrame(
                        CodeImages::qrCode(code), CodeImages::FrameFormat::Nv12)) &&
                    !home.reads.isEmpty());
        QCOMPARE(home.reads[0], QStringList{code});
        // However many frames showed the code, it is delivered once.
        QCOMPARE(home.reads.size(), 1);
        QVERIFY(home.device.alerts.records().isEmpty());

        home.control->dismissReader();
        QVERIFY(!home.device.camera.isActive());

        // A camera that stops working leaves the picture path open.
        home.control->scanButtonTapped(&home.window);
        QVERIFY(home.device.camera.isActive());
        // Must stand before the failure, as it announces the expected warning; the test also fails
        // if the warning never comes.
        QTest::ignoreMessage(QtWarningMsg, "Camera error: unplugged");
        home.device.camera.fail(QStringLiteral("unplugged"));
        auto* note = home.control->reader()->findChild<QLabel*>("lblNoCamera");
        QVERIFY(note->isVisible());
        QVERIFY(note->text().startsWith("The camera is not available."));

        // A closed scanner hears nothing more from the camera it shared.
        QTRY_VERIFY(!reader);
        home.control->dismissReader();
        // Dismissing stopped the camera, so it is started by hand; otherwise the frame would prove
        // nothing about who still listens.
        home.device.camera.start();
        QVERIFY(home.device.camera.feedFrame(CodeImages::qrCode(code)));
        // A read would need a moment to arrive. After 100 ms the count is still the 1 from before.
        QTest::qWait(100);
        QCOMPARE(home.reads.size(), 1);
    }

    // Most USB webcams send MJPEG: its frames are decoded off the main thread and then shown, in
    // colour, and read like any other frame; broken frames between them change nothing.
    void mjpegFramesAreShownAndRead()
    {
        Home home;
        home.device.camera.available = true;
        home.control->scanButtonTapped(&home.window);
        auto* preview = home.control->reader()->findChild<QLabel*>("cameraView");
        // Empty before any frame, so a pixmap seen later must come from a frame.
        QVERIFY(preview->pixmap().isNull());

        const QString code = QStringLiteral("points|a|5|5|1");
        // The frame is made an RGB image so that the red band can be painted on it. The band fills
        // rows 0 to 99 and the code starts at row 150, so they do not overlap.
        QImage scene = CodeImages::noCode(1280, 720).convertToFormat(QImage::Format_RGB32);
        {
            QPainter painter(&scene);
            painter.fillRect(0, 0, 1280, 100, QColor(220, 40, 40)); // a red wall behind the code
            painter.drawImage(400, 150, CodeImages::qrCode(code, 4));
        }
        const QByteArray jpeg = CodeImages::jpeg(scene);
        // Both broken frames, one cut to a third and one no JPEG at all, are taken by the camera
        // and only counted as skipped when decoding fails. The good frame is fed after that, so
        // the preview must still be empty.
        QVERIFY(home.device.camera.feedJpeg(jpeg.left(jpeg.size() / 3)));
        QVERIFY(home.device.camera.feedJpeg(QByteArray("not a picture")));
        QTRY_COMPARE(home.device.camera.mjpegFrames().skippedFrames(), 2);
        QVERIFY(preview->pixmap().isNull());

        QVERIFY(home.device.camera.feedJpeg(jpeg));
        QTRY_VERIFY(!home.reads.isEmpty());
        QCOMPARE(home.reads[0], QStringList{code});
        QVERIFY(!preview->pixmap().isNull());
        QCOMPARE(preview->pixmap().deviceIndependentSize().toSize(), preview->size());
        const QImage shown = preview->pixmap().toImage();
        // Two rows below the top of the preview lies inside the red band. The limits leave room
        // for JPEG loss around 220, 40, 40, yet a frame shown in grey or with red and blue swapped
        // fails them.
        const QColor wall = shown.pixelColor(shown.width() / 2, 2);
        QVERIFY2(wall.red() > 180 && wall.green() < 90 && wall.blue() < 90,
                 qPrintable(wall.name()));
        saveScreenshot(&home.window, QStringLiteral("scanner-mjpeg"));
        QVERIFY(home.device.alerts.records().isEmpty());
    }

    // The scanner closed and deleted while an MJPEG frame decodes: the camera stops, the
    // frame's picture reaches nothing, and the next scanner reads as usual.
    void scannerClosedWhileAFrameDecodes()
    {
        Home home;
        home.device.camera.available = true;
        home.control->scanButtonTapped(&home.window);
        QPointer<ReaderScreen> reader = home.control->reader();
        const QString code = QStringLiteral("points|a|5|5|1");
        const QByteArray jpeg = CodeImages::jpeg(CodeImages::qrCode(code));
        QVERIFY(home.device.camera.feedJpeg(jpeg));
        // A second frame follows at once, so the scanner closes with more than one picture on its
        // way.
        QVERIFY(home.device.camera.feedJpeg(jpeg));
        home.control->dismissReader();
        // Deleted directly instead of waiting for the event loop, so that the reader is gone
        // before a decoded picture can be delivered.
        delete reader.data();
        QVERIFY(!home.device.camera.isActive());
        // First the decoder must fall idle, then 50 ms let anything it posted be delivered; only
        // then does an empty reads mean something.
        QTRY_VERIFY(!home.device.camera.mjpegFrames().isBusy());
        QTest::qWait(50);
        QVERIFY(home.reads.isEmpty());

        // The same camera serves a new scanner, which shows that the abandoned frames left it
        // usable.
        home.control->scanButtonTapped(&home.window);
        QVERIFY(home.device.camera.feedJpeg(jpeg));
        QTRY_VERIFY(!home.reads.isEmpty());
        QCOMPARE(home.reads[0], QStringList{code});
    }

    void pictureOpenedWithoutACameraIsRead()
    {
        Home home;
        home.control->scanButtonTapped(&home.window);
        ReaderScreen* reader = home.control->reader();
        QVERIFY(!reader->hasCamera());
        QVERIFY(reader->findChild<QWidget*>("noCameraView")->isVisible());

        // The digits are "start|1|30" in hex. The scanner hands on the text as it was read;
        // decoding it is left to the receiver.
        const QString code = QStringLiteral("73746172747c317c3330");
        const QString path = home.picture("start.png", CodeImages::qrCode(code));
        reader->findChild<QPushButton*>("btnOpenImage")->click();
        auto* dialog = reader->findChild<QFileDialog*>("openImageDialog");
        QVERIFY(dialog);
        // Only Qt's own dialog is made of widgets that the test can find and click; a native one
        // would be out of its reach.
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        dialog->selectFile(path);
        // The button is clicked rather than the dialog accepted, so the selection takes the same
        // path as a user's.
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();

        QTRY_COMPARE(home.reads.size(), 1);
        QCOMPARE(home.reads[0], QStringList{code});
        // A successful read leaves no note on the reader.
        QVERIFY(reader->hint().isEmpty());
        // Closing is the receiver's call; asking twice is harmless.
        QVERIFY(reader->isPresented());
        home.control->dismissReader();
        home.control->dismissReader();
        QVERIFY(!reader->isPresented());
        QVERIFY(reader->isHidden());
    }

    // Qt's dialog is 624 points wide: on a phone it would stand out past both edges. It covers
    // the window instead, everything in it inside, in the app's face, and it still starts in
    // the pictures folder.
    void theOpenImageDialogFitsThePhoneWindow_data()
    {
        QTest::addColumn<int>("height");
        QTest::newRow("480 points") << 480;
        QTest::newRow("568 points") << 568;
    }
    void theOpenImageDialogFitsThePhoneWindow()
    {
        QFETCH(int, height);
        Home home(height);
        // Points the pictures folder at the test's own directory before the dialog opens, so its
        // starting folder can be told from a default one.
        home.device.settings.picturesFolder = home.device.root.path();
        home.picture("start.png", CodeImages::qrCode(QStringLiteral("start|1|30")));
        // The window must really be on screen before its global position is compared with the
        // dialog's.
        QVERIFY(QTest::qWaitForWindowExposed(&home.window));
        home.control->scanButtonTapped(&home.window);
        home.control->reader()->findChild<QPushButton*>("btnOpenImage")->click();
        auto* dialog = home.control->reader()->findChild<QFileDialog*>("openImageDialog");
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // The window's inner area in global coordinates. The dialog's frameGeometry includes any
        // title bar, so equality also means that no frame stands out.
        const QRect window(home.window.mapToGlobal(QPoint(0, 0)), home.window.size());
        QCOMPARE(dialog->frameGeometry(), window);
        // Canonical paths resolve links, so a temporary folder reached through a link still
        // compares equal.
        QCOMPARE(QDir(dialog->directory()).canonicalPath(),
                 QDir(home.device.root.path()).canonicalPath());
        // QFontInfo tells which font is really used, whereas the font itself would only repeat the
        // name asked for.
        QCOMPARE(QFontInfo(dialog->font()).family(), QStringLiteral("Roboto Slab"));
        const QRect inside = dialog->rect();
        // Only direct children, because their geometry is in the dialog's coordinates; a deeper
        // widget's is relative to its own parent.
        for (QWidget* child : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isVisible())
                continue;
            QVERIFY2(inside.contains(child->geometry()),
                     qPrintable(QStringLiteral("%1 %2,%3 %4x%5")
                                    .arg(child->objectName())
                                    .arg(child->x())
                                    .arg(child->y())
                                    .arg(child->width())
                                    .arg(child->height())));
        }
        saveScreenshot(dialog, QStringLiteral("scanner-open-image-%1").arg(height));
        dialog->reject();
    }

    void pictureWithoutAReadableCodeLeavesANote_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QString>("hint");
        QTest::newRow("no code") << CodeImages::noCode() << "No code found in that image";
        QTest::newRow("interleaved 2 of 5 is off")
            << CodeImages::interleaved2of5("1234567890") << "No code found in that image";
        // A null image tells the test to write a file that is no picture.
        QTest::newRow("not a picture") << QImage() << "That file is not a picture";
    }
    void pictureWithoutAReadableCodeLeavesANote()
    {
        QFETCH(QImage, image);
        QFETCH(QString, hint);
        Home home;
        home.control->scanButtonTapped(&home.window);
        ReaderScreen* reader = home.control->reader();
        QString path = home.device.root.filePath("picture.png");
        if (image.isNull()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The name ends in .png but the content is text, so only the content can give it away.
            // The file closes at the end of this block, and so is written out before the reader
            // opens it.
            file.write("start|1|30");
        } else {
            path = home.picture("picture.png", image);
        }
        reader->openImageFile(path);
        QTRY_COMPARE(reader->hint(), hint);
        QVERIFY(reader->findChild<QLabel*>("lblHint")->isVisible());
        saveScreenshot(&home.window, QStringLiteral("scanner-hint"));
        // Lets a late read or alert arrive before the checks that there was neither.
        QCoreApplication::processEvents();
        QVERIFY(home.reads.isEmpty());
        QCOMPARE(home.device.alerts.count(), 0); // a note on the reader, not an alert
        QVERIFY(reader->isPresented());
    }

    void droppedPictureIsRead()
    {
        Home home;
        home.control->scanButtonTapped(&home.window);
        ReaderScreen* reader = home.control->reader();
        // A picture without a code leaves a note first, so there is something for the drop to
        // clear.
        reader->openImageFile(home.picture("blank.png", CodeImages::noCode()));
        QTRY_VERIFY(!reader->hint().isEmpty());

        QMimeData mime;
        mime.setUrls(
            {QUrl::fromLocalFile(home.picture("ean.png", CodeImages::ean13("400638133393")))});
        QDragEnterEvent enter(QPoint(160, 200), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(reader, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(160, 200), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(reader, &drop);
        QVERIFY(reader->hint().isEmpty()); // the old note goes with a new picture
        QTRY_COMPARE(home.reads.size(), 1);
        QCOMPARE(home.reads[0], QStringList{"4006381333931"});

        QMimeData text;
        text.setText("start|1|30");
        QDragEnterEvent refused(QPoint(160, 200), Qt::CopyAction, &text, Qt::LeftButton,
                                Qt::NoModifier);
        // Starts out ignored, so an accepted event could only be the reader's doing. Plain text
        // carries no file to open and must be refused.
        refused.ignore();
        QCoreApplication::sendEvent(reader, &refused);
        QVERIFY(!refused.isAccepted());
    }
};

QTEST_MAIN(ScannerTest)
#include "tst_scanner.moc"
