#include <QFileDialog>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "app/ScreenFit.h"
#include "platform/PhoneArea.h"
#include "platform/PictureFiles.h"
#include "platform/Settings.h"

// The real app filling a phone-sized X screen, against the same layout drawn unscaled.
class FullscreenTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;

    // The app's own picture of its window, run from a fresh device. `screen` empty: offscreen.
    QImage shot(const QString& name, const QStringList& options, const QString& screen = {},
                const QString& screenScale = {})
    {
        QProcess app;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_LOGGING_RULES", "*.debug=false");
        QStringList arguments{"--documents",   folder.filePath(name + "-docs"),
                              "--preferences", folder.filePath(name + ".ini"),
                              "--screenshot",  folder.filePath(name + ".png")};
        arguments += options;
        QString program = QStringLiteral(LARKWAY_BINARY_DIR "/larkway");
        if (!screen.isEmpty()) {
            environment.remove("QT_QPA_PLATFORM");
            // libxkbcommon-x11 strndup()s names that have no terminator, which strndup allows
            // and the strict string check does not.
            if (environment.contains("ASAN_OPTIONS"))
                environment.insert("ASAN_OPTIONS",
                                   environment.value("ASAN_OPTIONS") + ":strict_string_checks=0");
            if (!screenScale.isEmpty())
                environment.insert("QT_SCREEN_SCALE_FACTORS", screenScale);
            arguments.prepend(program);
            arguments = QStringList{"-a", "-s", "-screen 0 " + screen + "x24"} + arguments;
            program = QStringLiteral("xvfb-run");
        }
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(program, arguments);
        if (!app.waitForFinished(60000) || app.exitCode() != 0)
            return {};
        return QImage(folder.filePath(name + ".png")).convertToFormat(QImage::Format_RGB32);
    }

    // The largest mean difference of one band of rows, so a part cut off or moved shows even
    // where the rest matches.
    static double worstBand(const QImage& a, const QImage& b)
    {
        const int band = 32;
        double worst = 0;
        for (int top = 0; top < a.height(); top += band) {
            double sum = 0;
            int count = 0;
            for (int y = top; y < qMin(top + band, a.height()); ++y)
                for (int x = 0; x < a.width(); ++x) {
                    const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                    sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) +
                           qAbs(qBlue(p) - qBlue(q));
                    count += 3;
                }
            worst = qMax(worst, sum / count);
        }
        return worst;
    }

private slots:
    void theScreenDecidesTheFit_data()
    {
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("phone");
        QTest::addColumn<QSizeF>("screen");
        QTest::addColumn<bool>("fill");
        QTest::addColumn<double>("scale");
        QTest::newRow("desktop") << false << false << QSizeF(1920, 1080) << false << 1.0;
        QTest::newRow("narrow screen") << false << false << QSizeF(360, 720) << true << 1.125;
        QTest::newRow("480 wide") << false << false << QSizeF(480, 854) << true << 1.5;
        QTest::newRow("phone shell, wide") << false << true << QSizeF(640, 1280) << true << 2.0;
        QTest::newRow("asked, landscape: by height")
            << true << false << QSizeF(1280, 720) << true << 1.5;
        QTest::newRow("asked, landscape under 480: by height, below 1")
            << true << false << QSizeF(720, 360) << true << 0.75;
        QTest::newRow("asked, 915 x 412")
            << true << false << QSizeF(915, 412) << true << 412.0 / 480;
        QTest::newRow("no screen size") << true << false << QSizeF(0, 0) << false << 1.0;
    }

    void theScreenDecidesTheFit()
    {
        QFETCH(bool, asked);
        QFETCH(bool, phone);
        QFETCH(QSizeF, screen);
        QFETCH(bool, fill);
        QFETCH(double, scale);
        const ScreenFit fit = ScreenFit::choose(asked, phone, screen);
        QCOMPARE(fit.fill, fill);
        QCOMPARE(fit.scale, scale);
    }

    void phoneShellsAreKnownByTheirEnvironment()
    {
        const auto with = [](const char* name, const char* value) {
            QProcessEnvironment environment;
            environment.insert(name, value);
            return ScreenFit::isPhoneShell(environment);
        };
        QVERIFY(with("XDG_CURRENT_DESKTOP", "Phosh:GNOME"));
        QVERIFY(with("PLASMA_PLATFORM", "phone:handset"));
        QVERIFY(!with("XDG_CURRENT_DESKTOP", "GNOME"));
        QVERIFY(!with("PLASMA_PLATFORM", "desktop"));
    }

    // A dialog window of its own would stand out past a phone's edges; on a landscape screen
    // the layout stands in the middle, and so does the dialog.
    void theOpenImageDialogCoversTheLayout_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QRect>("area");
        QTest::newRow("portrait") << QSize(320, 640) << QRect();
        QTest::newRow("landscape") << QSize(853, 480) << QRect(266, 0, 320, 480);
    }

    void theOpenImageDialogCoversTheLayout()
    {
        QFETCH(QSize, window);
        QFETCH(QRect, area);
        Settings settings;
        settings.fullscreen = true;
        QWidget top;
        top.setFixedSize(window);
        if (area.isValid())
            setPhoneArea(&top, area);
        top.show();
        PictureFiles::openDialog(&top, settings, [](const QString&) {});
        auto* dialog = top.findChild<QFileDialog*>("openImageDialog");
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        const QRect covered = area.isValid() ? area : top.rect();
        QCOMPARE(dialog->geometry(), QRect(top.mapToGlobal(covered.topLeft()), covered.size()));
        QVERIFY(dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
        dialog->reject();
    }

    // The full-screen picture, scaled back to the layout's size, against the layout drawn
    // unscaled: a 360 × 720 phone (and 720 × 1440 at scale 2) is 320 × 640 points; a landscape
    // screen shows the 480-point layout in the middle, on black, also one lower than 480.
    void aScreenShowsTheLayoutScaledWhole_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("screenScale");
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<int>("points");
        QTest::newRow("360 x 720") << "360x720"
                                   << "" << QSize(360, 720) << 640;
        QTest::newRow("720 x 1440, scale 2") << "720x1440"
                                             << "2" << QSize(720, 1440) << 640;
        QTest::newRow("1280 x 720, landscape") << "1280x720"
                                               << "" << QSize(1280, 720) << 480;
        // Lower than the layout: drawn at its own size and shrunk, still whole.
        QTest::newRow("720 x 360, landscape") << "720x360"
                                              << "" << QSize(720, 360) << 480;
    }

    void aScreenShowsTheLayoutScaledWhole()
    {
        QFETCH(QString, screen);
        QFETCH(QString, screenScale);
        QFETCH(QSize, pixels);
        QFETCH(int, points);
        const QImage reference =
            shot(QString("reference-%1").arg(points), {"--screen-height", QString::number(points)});
        QCOMPARE(reference.size(), QSize(320, points));
        const QImage full = shot(screen, {"--fullscreen"}, screen, screenScale);
        QCOMPARE(full.size(), pixels);
        const int width = qRound(320.0 * pixels.height() / points);
        const int left = (pixels.width() - width) / 2;
        if (left > 0) {
            QCOMPARE(full.pixel(left / 2, pixels.height() / 2), qRgb(0, 0, 0));
            QCOMPARE(full.pixel(pixels.width() - left / 2, pixels.height() / 2), qRgb(0, 0, 0));
        }
        const QImage scaledDown =
            full.copy(left, 0, width, pixels.height())
                .scaled(reference.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Text is hinted for its own size, so the two never match pixel for pixel.
        const double worst = worstBand(scaledDown, reference);
        QVERIFY2(worst < 12, qPrintable(QString::number(worst)));
    }
};

QTEST_MAIN(FullscreenTest)
#include "tst_fullscreen.moc"
