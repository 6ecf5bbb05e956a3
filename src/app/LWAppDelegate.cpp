#include "app/LWAppDelegate.h"
#include "platform/Translation.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <limits>

#include "app/PaperPage.h"
#include "app/PlaceholderScreen.h"
#include "app/PreferenceKeys.h"
#include "app/ScreenIdentifiers.h"
#include "app/TimePopUp.h"
#include "platform/Album.h"
#include "platform/Clock.h"
#include "platform/Documents.h"
#include "platform/PhoneArea.h"
#include "platform/Platform.h"
#include "platform/Preferences.h"
#include "platform/Settings.h"
#include "platform/WholeFile.h"
#include "ui/AccessibleWidgets.h"
#include "ui/Animations.h"
#include "ui/AppFonts.h"
#include "ui/ImageNamed.h"
#include "ui/KeyboardNavigation.h"
#include "ui/NavigationController.h"
#include "ui/Storyboard.h"
#include "ui/TabBarController.h"
#include "ui/TapAreas.h"

namespace {

struct TabRoot {
    const QString& identifier;
    const char* title;
    const char* selectedImage;
    const char* unselectedImage;
};

const TabRoot tabRoots[] = {
    {ScreenId::first, QT_TRANSLATE_NOOP("LWAppDelegate", "Scan"), "scannew.png", "scannewgray.png"},
    {ScreenId::second, QT_TRANSLATE_NOOP("LWAppDelegate", "Challenges"), "challengesnew.png",
     "challengesnewgray.png"},
    {ScreenId::third, QT_TRANSLATE_NOOP("LWAppDelegate", "Points"), "pointsnew.png",
     "pointsnewgray.png"},
};

} // namespace

LWAppDelegate::LWAppDelegate(Platform& platform) : platform(platform)
{
    if (!platform.storyboard) {
        ownStoryboard = std::make_unique<Storyboard>(platform);
        platform.storyboard = ownStoryboard.get();
    }
    platform.delegate = this;
}

LWAppDelegate::~LWAppDelegate()
{
    stopTimer();
    if (platform.delegate == this)
        platform.delegate = nullptr;
    if (ownStoryboard && platform.storyboard == ownStoryboard.get())
        platform.storyboard = nullptr;
}

void LWAppDelegate::initializeStoryBoardBasedOnScreenSize()
{
    // Every screen here is a phone. 480 and 568 have their own layouts; any other height gets the
    // taller layout with the label kept the same distance above the bottom edge.
    const int height = platform.settings.screenHeight;
    QString layout = Storyboard::iPhone4Plus;
    if (height == 480) {
        layout = Storyboard::iPhone35;
        countdownY = 374;
    } else if (height == 568) {
        countdownY = 463;
    } else {
        countdownY = height - 105;
    }
    platform.storyboard->setLayout(layout, QSize(Storyboard::screenWidth, height));
    const QSize screen = platform.storyboard->screenSize();

    mainWindow = std::make_unique<QWidget>();
    mainWindow->setObjectName(layout);
    mainWindow->setWindowTitle(QStringLiteral("Larkway"));
    const QScreen* display = QGuiApplication::primaryScreen();
    const qreal shrink = platform.settings.layoutScale;
    if (platform.settings.fullscreen && display && shrink > 0 && shrink < 1) {
        // A landscape screen too low for the layout even at Qt's smallest factor: the layout is
        // drawn at its own size and shown shrunk, in the middle on black.
        const QSize whole = display->size();
        mainWindow->setFixedSize(whole);
        auto* view = new QGraphicsView(mainWindow.get());
        view->setObjectName(QStringLiteral("shrunkLayout"));
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setBackgroundBrush(Qt::black);
        view->setAlignment(Qt::AlignCenter);
        view->setGeometry(QRect(QPoint(0, 0), whole));
        view->setTransform(QTransform::fromScale(shrink, shrink));
        view->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                             QPainter::TextAntialiasing);
        auto* scene = new QGraphicsScene(view);
        tabBar = new TabBarController();
        tabBar->setGeometry(QRect(QPoint(0, 0), screen));
        scene->addWidget(tabBar);
        scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(screen)));
        view->setScene(scene);
        const QSize shown = (QSizeF(screen) * shrink).toSize();
        setPhoneArea(mainWindow.get(), QRect(QPoint((whole.width() - shown.width()) / 2,
                                                    (whole.height() - shown.height()) / 2),
                                             shown));
    } else if (platform.settings.fullscreen && display) {
        tabBar = new TabBarController(mainWindow.get());
        // The screen is 320 points wide once scaled; a wider one shows the layout in the middle.
        const QSize whole = display->size();
        mainWindow->setFixedSize(whole);
        // Black behind it, on a sibling: a palette set on the window would reach every screen.
        auto* backdrop = new QWidget(mainWindow.get());
        QPalette black = backdrop->palette();
        black.setColor(QPalette::Window, Qt::black);
        backdrop->setPalette(black);
        backdrop->setAutoFillBackground(true);
        backdrop->setGeometry(QRect(QPoint(0, 0), whole));
        backdrop->lower();
        tabBar->setGeometry(QRect(QPoint((whole.width() - screen.width()) / 2, 0), screen));
        setPhoneArea(mainWindow.get(), tabBar->geometry());
    } else {
        tabBar = new TabBarController(mainWindow.get());
        mainWindow->setFixedSize(screen);
        tabBar->setGeometry(QRect(QPoint(0, 0), screen));
    }
    buildTabs();
}

void LWAppDelegate::buildTabs()
{
    // Only the first tab shows at launch; the others are built when first shown or asked for,
    // so their screens cost nothing before the first frame.
    for (const TabRoot& root : tabRoots) {
        auto make = [this, &root]() -> QWidget* {
            QWidget* screen =
                platform.storyboard->instantiateViewControllerWithIdentifier(root.identifier);
            if (!screen) {
                screen = new PlaceholderScreen(platform, tr(root.title));
                screen->setObjectName(root.identifier);
            }
            return new NavigationController(screen);
        };
        if (&root == &tabRoots[0])
            tabBar->addTab(make(), tr(root.title));
        else
            tabBar->addTab(make, tr(root.title));
    }
}

NavigationController* LWAppDelegate::navigationControllerAt(int tab) const
{
    return tabBar ? qobject_cast<NavigationController*>(tabBar->viewControllerAt(tab)) : nullptr;
}

bool LWAppDelegate::applicationDidFinishLaunchingWithOptions()
{
    // The largest pictures of the first frame decode while the fonts load.
    decodePaperPageAhead();
    AppFonts::registerFonts();
    initializeStoryBoardBasedOnScreenSize();

    tabBar->setSelectionIndicatorImage(imageNamed(QStringLiteral("empty.png")));
    tabBar->setBackgroundImage(imageNamed(QStringLiteral("footer.png")));
    tabBar->setTitleFont(AppFonts::font(AppFonts::header, 12));
    tabBar->setTitleColors(QColor(224, 224, 224), Qt::white);
    KeyboardNavigation::install(tabBar->window());
    TapAreas::install(tabBar->window());
    for (int i = 0; i < tabBar->count(); ++i)
        tabBar->setItemImages(i, imageNamed(QString::fromLatin1(tabRoots[i].selectedImage)),
                              imageNamed(QString::fromLatin1(tabRoots[i].unselectedImage)));

    lblCountdown = new QLabel(countdownPlaceholder, tabBar);
    lblCountdown->setObjectName(QStringLiteral("lblCountdown"));
    lblCountdown->setAccessibleDescription(tr("Time left"));
    lblCountdown->setGeometry(110, countdownY, 100, 70);
    lblCountdown->setFont(AppFonts::font(AppFonts::header, 20));
    lblCountdown->setAlignment(Qt::AlignCenter);
    QPalette colours = lblCountdown->palette();
    colours.setColor(QPalette::WindowText, QColor(255, 0, 0));
    lblCountdown->setPalette(colours);
    lblCountdown->setAutoFillBackground(false);                   // clear background
    lblCountdown->setAttribute(Qt::WA_TransparentForMouseEvents); // taps reach the tab bar

    Preferences& preferences = platform.preferences;
    preferences.setString(Key::timerExpired, HuntState::none);
    // A program that ended with the popup or the team prompt on screen left "Yes" behind; neither
    // can be showing now, and a stale "Yes" would block them for good.
    if (preferences.string(Key::timePopUpStatus) == yes)
        preferences.setString(Key::timePopUpStatus, no);
    if (preferences.string(Key::teamPromptPresent) == yes)
        preferences.setString(Key::teamPromptPresent, no);
    preferences.synchronize();

    // A write killed half-way leaves its temporary file behind, which nothing would ever remove.
    WholeFile::removeLeftovers(platform.documents.path());
    if (platform.album)
        platform.album->removePartialFiles();

    lblCountdown->raise();
    // Its place under the version stays empty until a hunt runs: startCodeScanned and
    // checkTimer show it.
    lblCountdown->hide();
    if (platform.settings.fullscreen) {
        // Without a window manager (a bare X server) the state alone moves nothing.
        if (const QScreen* display = QGuiApplication::primaryScreen())
            mainWindow->move(display->geometry().topLeft());
        mainWindow->showFullScreen();
    } else {
        mainWindow->show();
    }
    return true;
}

void LWAppDelegate::followApplicationState()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    connect(app, &QGuiApplication::applicationStateChanged, this,
            &LWAppDelegate::applicationStateChanged);
    if (mainWindow)
        mainWindow->installEventFilter(this);
    applicationStateChanged(QGuiApplication::applicationState());
}

void LWAppDelegate::applicationStateChanged(Qt::ApplicationState state)
{
    const bool visible = state == Qt::ApplicationActive || state == Qt::ApplicationInactive;
    if (visible == foreground)
        return;
    foreground = visible;
    if (foreground)
        applicationDidBecomeActive();
    else
        applicationDidEnterBackground();
}

bool LWAppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mainWindow.get()) {
        if (event->type() == QEvent::WindowStateChange || event->type() == QEvent::Hide ||
            event->type() == QEvent::Show) {
            const bool away = mainWindow->isMinimized() || !mainWindow->isVisible();
            applicationStateChanged(away ? Qt::ApplicationHidden
                                         : QGuiApplication::applicationState());
        }
    }
    return QObject::eventFilter(watched, event);
}

void LWAppDelegate::applicationDidEnterBackground()
{
    stopTimer();
}

void LWAppDelegate::applicationDidBecomeActive()
{
    checkTimer();
    emit becameActive();
}

void LWAppDelegate::startTick()
{
    stopTimer();
    countdownTimer = platform.queue.every(
        1.0, [this] { countDown(); }, this);
}

void LWAppDelegate::stopTimer()
{
    if (!countdownTimer)
        return;
    platform.queue.cancel(*countdownTimer);
    countdownTimer.reset();
}

void LWAppDelegate::startCodeScanned(qint64 hours, qint64 minutes)
{
    // Hours and minutes come from scanned text. Keep the sum clear of overflow and the end moment
    // inside the dates the store can write: no hunt is longer than a century.
    constexpr qint64 century = qint64(100) * 366 * 24 * 3600;
    qint64 seconds = 0;
    qint64 hourSeconds = 0;
    qint64 minuteSeconds = 0;
    if (__builtin_mul_overflow(hours, qint64(3600), &hourSeconds) ||
        __builtin_mul_overflow(minutes, qint64(60), &minuteSeconds) ||
        __builtin_add_overflow(hourSeconds, minuteSeconds, &seconds))
        seconds = (hours < 0 || (hours == 0 && minutes < 0)) ? -century : century;
    seconds = qBound(-century, seconds, century);
    platform.preferences.setDate(Key::timerDate, platform.clock.now().addSecs(seconds));
    platform.preferences.setString(Key::timerExpired, HuntState::running);
    platform.preferences.synchronize();
    startTick();
    if (lblCountdown)
        lblCountdown->setHidden(false);
}

void LWAppDelegate::countDown()
{
    const auto end = platform.preferences.date(Key::timerDate);
    // Without an end moment there is no time left to count.
    secondsLeft = end ? double(platform.clock.now().msecsTo(*end)) / 1000.0 : 0.0;
    if (secondsLeft > 0) {
        if (lblCountdown)
            lblCountdown->setText(stringFromTimeInterval(secondsLeft));
        return;
    }
    platform.preferences.setString(Key::timerExpired, HuntState::expired);
    platform.preferences.synchronize();
    if (lblCountdown)
        lblCountdown->setText(translated("LWAppDelegate", expiredText));
    stopTimer();
    showTimePopUp();
}

QString LWAppDelegate::stringFromTimeInterval(double interval)
{
    constexpr double limit = double(std::numeric_limits<qint64>::max() / 2);
    const qint64 s = std::isfinite(interval) ? qint64(qBound(-limit, interval, limit)) : 0;
    return QString::asprintf("%02lld:%02lld:%02lld", s / 3600, s / 60 - (s / 3600) * 60, s % 60);
}

void LWAppDelegate::checkTimer()
{
    if (!platform.preferences.date(Key::timerDate))
        return;
    platform.preferences.setString(Key::timerExpired, HuntState::running);
    platform.preferences.synchronize();
    startTick();
    if (lblCountdown)
        lblCountdown->show();
    emit huntResumed();
}

void LWAppDelegate::setTimePopUpStatus(const QString& status)
{
    ::setTimePopUpStatus(platform.preferences, status);
}

std::optional<QString> LWAppDelegate::getTimePopUpStatus() const
{
    return ::getTimePopUpStatus(platform.preferences);
}

void LWAppDelegate::showTimePopUp()
{
    if (getTimePopUpStatus() == yes || timePopUp || !mainWindow)
        return;
    setTimePopUpStatus(yes);

    timePopUp = new TimePopUp(mainWindow.get());
    connect(timePopUp, &TimePopUp::closeTapped, this, &LWAppDelegate::closeTimePopUp);
    auto* fade = new QGraphicsOpacityEffect(timePopUp);
    fade->setOpacity(0.0);
    timePopUp->setGraphicsEffect(fade);
    timePopUp->raise();
    timePopUp->show();
    AccessibleWidgets::announceAlert(timePopUp);

    const int length = platform.animations.milliseconds(0.4);
    if (length <= 0) {
        fade->setOpacity(1.0);
        return;
    }
    auto* animation = new QPropertyAnimation(fade, "opacity", timePopUp);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(length);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void LWAppDelegate::closeTimePopUp()
{
    if (timePopUp) {
        timePopUp->hide();
        timePopUp->setParent(nullptr); // off the window now; deleted once the tap is handled
        timePopUp->deleteLater();
        timePopUp.clear();
    }
    setTimePopUpStatus(no);
    // A hunt restarted while the popup was up keeps counting; only an ended one stops. The tick
    // stopped here may be one an activation had just restarted, with "No" written, so an ended
    // hunt is written as over.
    const auto end = platform.preferences.date(Key::timerDate);
    if (end && platform.clock.now().msecsTo(*end) > 0)
        return;
    stopTimer();
    if (end) {
        platform.preferences.setString(Key::timerExpired, HuntState::expired);
        platform.preferences.synchronize();
    }
}
