#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <memory>

#include "app/FileLogger.h"
#include "app/LWAppDelegate.h"
#include "app/ScreenFit.h"
#include "hunt/Hunt.h"
#include "hunt/JudgementPoller.h"
#include "platform/Alerts.h"
#include "platform/Clock.h"
#include "platform/Documents.h"
#include "platform/Http.h"
#include "platform/Platform.h"
#include "platform/Preferences.h"
#include "platform/Settings.h"
#include "platform/Translation.h"
#include "platform/qt/QtAlbum.h"
#include "platform/qt/QtCamera.h"
#include "platform/qt/QtLocation.h"
#include "platform/qt/QtMainQueue.h"
#include "platform/qt/QtSounds.h"
#include "scoring/HostPin.h"
#include "screens/AppScreens.h"
#include "store/LogoName.h"
#include "ui/AccessibleWidgets.h"
#include "ui/Animations.h"
#include "ui/DesktopShare.h"
#include "ui/NavigationController.h"
#include "ui/NetworkActivity.h"
#include "ui/OnScreenKeyboard.h"
#include "ui/PagePictures.h"
#include "ui/QtAlertPresenter.h"
#include "ui/Storyboard.h"
#include "ui/TabBarController.h"

namespace {

// The first tab's screen is up: the window is showing with its three tabs.
bool firstScreenShown(const LWAppDelegate& delegate)
{
    const TabBarController* tabs = delegate.tabBarController();
    const NavigationController* home = delegate.navigationControllerAt(0);
    return delegate.window() && delegate.window()->isVisible() && tabs && tabs->count() == 3 &&
           tabs->selectedIndex() == 0 && home && home->topViewController() &&
           home->topViewController()->isVisible();
}

// Ends the self-test once the first screen has painted its first frame, so the run times the
// whole start-up and nothing more. A screen that never paints fails after `patience`.
class FirstPaint : public QObject {
public:
    FirstPaint(const LWAppDelegate& delegate, int patience) : delegate(delegate)
    {
        const NavigationController* home = delegate.navigationControllerAt(0);
        QWidget* first = home ? home->topViewController() : nullptr;
        if (first)
            first->installEventFilter(this);
        QTimer::singleShot(first ? patience : 0, this, [this] { finish(false); });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // After the paint has been handled and the frame handed to the window system.
        if (event->type() == QEvent::Paint)
            QMetaObject::invokeMethod(
                this, [this] { finish(firstScreenShown(this->delegate)); }, Qt::QueuedConnection);
        return false;
    }

private:
    void finish(bool ok)
    {
        if (done)
            return;
        done = true;
        std::fputs(ok ? "larkway self-test: ok\n" : "larkway self-test: no first screen\n",
                   ok ? stdout : stderr);
        // At once, so that whoever waits for the line learns when the first frame was there.
        std::fflush(ok ? stdout : stderr);
        QApplication::exit(ok ? 0 : 1);
    }

    const LWAppDelegate& delegate;
    bool done = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication::setApplicationName(QStringLiteral("Larkway"));
    QApplication::setOrganizationName(QStringLiteral("Larkway"));
    QApplication::setApplicationVersion(QStringLiteral(LARKWAY_VERSION));

    // Options are read before the window system is reached, so --help works without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QString error;
    QString help;
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    Settings settings = Settings::load(arguments, environment, &error, &help);
    if (!help.isEmpty()) {
        std::fputs(qUtf8Printable(help), stdout);
        return 0;
    }
    if (!error.isEmpty()) {
        std::fprintf(stderr, "larkway: %s\n", qUtf8Printable(error));
        return 2;
    }
    if (settings.hashHostPin) {
        // From standard input, so the PIN never shows in the process list or the shell history.
        char line[256] = {};
        const QString pin = std::fgets(line, sizeof line, stdin)
                                ? QString::fromLocal8Bit(line).trimmed()
                                : QString();
        if (pin.isEmpty()) {
            std::fputs("larkway: no PIN on standard input\n", stderr);
            return 2;
        }
        std::printf("hostPin=%s\n", qUtf8Printable(HostPin::digest(pin)));
        return 0;
    }
    if (!settings.hostPin.isEmpty() && !HostPin::isDigest(settings.hostPin))
        std::fputs("larkway: the host PIN setting is not a digest made by --hash-host-pin; "
                   "no PIN will open the approval screen\n",
                   stderr);

    QApplication app(argc, argv);
    installTranslation(app, QLocale::system());
    AccessibleWidgets::install();
    // Before the first window, which takes the scale it is made with.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const ScreenFit fit = ScreenFit::choose(
            settings.fullscreen, ScreenFit::isPhoneShell(environment), screen->size());
        if (fit.fill) {
            settings.layoutScale = ScreenFit::apply(fit.scale, environment);
            settings.fullscreen = true;
            settings.screenHeight = qRound(screen->size().height() / settings.layoutScale);
        }
    } else {
        settings.fullscreen = false;
    }
    QtMainQueue queue;
    SystemClock clock;
    Alerts alerts;
    Documents documents(settings.documentsFolder.isEmpty() ? Documents::defaultFolder()
                                                           : settings.documentsFolder);
    Preferences preferences(settings.preferencesFile.isEmpty() ? Preferences::defaultFile()
                                                               : settings.preferencesFile);
    Animations animations;
    QtSounds sounds;
    Platform platform{alerts, queue, clock, documents, preferences, settings, animations};
    platform.sounds = &sounds;
    InputMethodKeyboard keyboard;
    platform.keyboard = &keyboard;
    QtCamera camera;
    platform.camera = &camera;
    QtLocation location(settings.nmeaLog);
    platform.location = &location;
    QtAlbum album;
    platform.album = &album;
    NetworkActivity networkActivity;
    platform.networkActivity = &networkActivity;
    FileLogger logger(documents, clock);
    platform.logger = &logger;
    if (!settings.caFile.isEmpty()) {
        if (const QString why = Http::trustAuthorities(settings.caFile); !why.isEmpty()) {
            std::fprintf(stderr, "larkway: %s\n", qUtf8Printable(why));
            return 2;
        }
    }
    Http http(&queue);
    platform.http = &http;
    PagePictures pagePictures(documents.path(), isLogoFileName, &http);
    platform.pagePictures = &pagePictures;
    platform.openURL = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    DesktopShare share(settings, &http, &album, platform.openURL);
    platform.share = &share;
    Storyboard storyboard(platform);
    platform.storyboard = &storyboard;
    // The hunt outlives every screen it is handed to.
    Hunt hunt(platform);
    registerAppScreens(storyboard, hunt);

    LWAppDelegate delegate(platform);
    delegate.applicationDidFinishLaunchingWithOptions();
    QObject::connect(&delegate, &LWAppDelegate::becameActive, hunt.judgements.get(),
                     &JudgementPoller::poll);
    // Over the layout's own window: the main window, or the layout itself where it is drawn
    // shrunk, so that the alerts shrink with it.
    QWidget* layoutWindow = delegate.tabBarController()->window();
    installQtAlertPresenter(alerts, layoutWindow);
    installNetworkActivityIndicator(networkActivity, layoutWindow);
    delegate.window()->activateWindow();
    delegate.followApplicationState();

    std::unique_ptr<FirstPaint> firstPaint;
    if (settings.selfTest) {
        firstPaint = std::make_unique<FirstPaint>(delegate, 30000);
    } else if (!settings.screenshotFile.isEmpty()) {
        // Long enough for the first countdown tick of a stored hunt.
        QTimer::singleShot(1500, &app, [&delegate, &settings] {
            const bool saved = delegate.window()->grab().save(settings.screenshotFile);
            if (!saved)
                std::fprintf(stderr, "larkway: cannot write %s\n",
                             qUtf8Printable(settings.screenshotFile));
            QApplication::exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}
