#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "app/ScreenFit.h"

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
        QStringList arguments{"--documents", folder.filePath(name + "-docs"), "--preferences",
                              folder.filePath(name + ".ini"), "--screenshot",
                              folder.filePath(name + ".png")};
        arguments += options;
        QString program = QStringLiteral(LARKWAY_BINARY_DIR "/larkway");
        if (!screen.isEmpty()) {
            environment.remove("QT_QPA_PLATFORM");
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

    // Both screens are 320 × 640 points once scaled: the 568 layout, taller.
    void aPhoneScreenShowsTheLayoutScaledWhole_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("screenScale");
        QTest::addColumn<QSize>("pixels");
        QTest::newRow("360 x 720") << "360x720" << "" << QSize(360, 720);
        QTest::newRow("720 x 1440, scale 2") << "720x1440" << "2" << QSize(720, 1440);
    }

    void aPhoneScreenShowsTheLayoutScaledWhole()
    {
        QFETCH(QString, screen);
        QFETCH(QString, screenScale);
        QFETCH(QSize, pixels);
        const QImage reference = shot("reference", {"--screen-height", "640"});
        QCOMPARE(reference.size(), QSize(320, 640));
        const QImage full = shot(screen, {"--fullscreen"}, screen, screenScale);
        QCOMPARE(full.size(), pixels);
        const QImage scaledDown =
            full.scaled(reference.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Text is hinted for its own size, so the two never match pixel for pixel.
        const double worst = worstBand(scaledDown, reference);
        QVERIFY2(worst < 12, qPrintable(QString::number(worst)));
    }
};

QTEST_MAIN(FullscreenTest)
#include "tst_fullscreen.moc"
