/*
 * Runs the start page: a scan button whose picture and hint follow the hunt's state, a drop-down
 * menu, the host's logo in place of the default one, and the sliding team name prompt. The
 * constructor builds the views, attaches the screen to the hunt and then loads it; every later
 * show event refreshes the hunt state, the logo and the page-flip sound. Scanning is handed to the
 * hunt's scanner, and page changes go through PageFlip. The open or closed menu has no flag of its
 * own: the name of the picture on its button is the state.
 */
#include "screens/HomeScreen.h"
#include "platform/Translation.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>

#include "app/LWAppDelegate.h"
#include "app/PaperPage.h"
#include "app/PreferenceKeys.h"
#include "app/ScreenIdentifiers.h"
#include "hunt/Hunt.h"
#include "hunt/HuntFlow.h"
#include "platform/Alerts.h"
#include "platform/ApplicationDelegate.h"
#include "platform/Console.h"
#include "platform/Documents.h"
#include "platform/PictureFiles.h"
#include "platform/Platform.h"
#include "platform/Preferences.h"
#include "platform/Settings.h"
#include "store/LogoName.h"
#include "ui/Animations.h"
#include "ui/AppFonts.h"
#include "ui/ImageNamed.h"
#include "ui/KeyboardNavigation.h"
#include "ui/NavigationController.h"
#include "ui/PageFlip.h"
#include "ui/Storyboard.h"
#include "ui/WaitPrompt.h"

namespace {

const QString plusImage = QStringLiteral("plus.png");
const QString minusImage = QStringLiteral("minus.png");
// These texts are only marked for translation here. Statics are initialised before main can
// install a translator, so the lookup waits until translated() is called at display time.
const QString comingSoon = QStringLiteral(QT_TRANSLATE_NOOP("HomeScreen", "Coming Soon"));
const QString beginHint = QStringLiteral(QT_TRANSLATE_NOOP(
    "HomeScreen",
    "Find the Quest Codes hidden around your event. Scan the start code or the quest code to "
    "begin."));
const QString huntHint = QStringLiteral(
    QT_TRANSLATE_NOOP("HomeScreen", "Your hunt is on! Scan every Quest Code you find for "
                                    "points, prizes and challenges before time runs out."));

// Vertical positions of the home screen's views in the 480-point layout and in the taller one.
struct HomeLayout {
    // The two layouts below fill these fields by position, so reordering them moves views without
    // a compile error. Each value is a top edge: in the compact layout the 44-point scan button at
    // 262 ends at 306, just above the upcoming link at 312.
    int logo, hostedByLabel, hostedBy, blurb, scan, upcoming, version;
};
constexpr HomeLayout compact{72, 68, 88, 204, 262, 312, 350};
constexpr HomeLayout tall{84, 74, 96, 226, 290, 342, 436};

// The icon size is set to the whole frame, because a button would otherwise draw its picture at
// the style's small default size.
QPushButton* imageButton(QWidget* parent, const QString& image, const QRect& frame)
{
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setGeometry(frame);
    button->setIcon(QIcon(imageNamed(image)));
    button->setIconSize(frame.size());
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    return button;
}

// Menu entries start hidden and share one column whose right edge, 186 + 124 = 310, lines up with
// that of the menu button, 278 + 32. Callers space them 34 apart, which leaves a gap of 4 between
// the 30-point rows.
QPushButton* menuButton(QWidget* parent, const QString& caption, int y)
{
    auto* button = new QPushButton(caption, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setGeometry(186, y, 124, 30);
    button->setFont(AppFonts::font(AppFonts::body, 13));
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: #2f5d3a; border: 2px solid #f2e6c9;"
                       " border-radius: 8px; } QPushButton:pressed { background: #3f7a4d; }"));
    button->hide();
    return button;
}

} // namespace

// The views must exist before attach hands this screen to the hunt and before viewDidLoad sets
// fonts on them.
HomeScreen::HomeScreen(Platform& platform, Hunt& hunt, QWidget* parent)
    : QWidget(parent), flipPlayer(platform.sounds, PageSound::pageflip), platform(platform),
      hunt(hunt)
{
    buildViews();
    hunt.attach(this);
    viewDidLoad();
}

// Undoes the attach made in the constructor, so the hunt must still be alive when this screen is
// destroyed.
HomeScreen::~HomeScreen()
{
    hunt.detach(this);
}

QSize HomeScreen::screenSize() const
{
    return platform.storyboard->screenSize();
}

void HomeScreen::buildViews()
{
    const HomeLayout& at =
        platform.storyboard->layoutName() == Storyboard::iPhone35 ? compact : tall;

    btnInstructions = imageButton(this, QStringLiteral("info.png"), QRect(12, 31, 25, 25));
    btnInstructions->setAccessibleName(tr("Instructions"));
    btnMenu = imageButton(this, plusImage, QRect(278, 28, 32, 32));
    btnMenu->setAccessibleName(tr("Show menu"));
    btnInstructions->setObjectName(QStringLiteral("btnInstructions"));
    btnMenu->setObjectName(QStringLiteral("btnMenu"));
    // Must match the picture given to the button above, since menuButtonTapped and the Escape
    // handler read the menu's state from this name.
    menuButtonImage = plusImage;

    imgDefault = new QLabel(this);
    imgDefault->setObjectName(QStringLiteral("imgDefault"));
    imgDefault->setPixmap(imageNamed(QStringLiteral("lw_logo.png")));
    imgDefault->setGeometry(100, at.logo, 120, 120);
    imgDefault->setAlignment(Qt::AlignCenter);
    imgDefault->setAccessibleName(tr("Larkway logo"));

    lblHostedBy = new QLabel(tr("Hosted by"), this);
    lblHostedBy->setObjectName(QStringLiteral("lblHostedBy"));
    lblHostedBy->setGeometry(0, at.hostedByLabel, 320, 20);
    lblHostedBy->setAlignment(Qt::AlignCenter);
    // The host's label and logo stay hidden until a logo is stored or handed over; viewWillAppear
    // relies on this hidden label to know that it still has to load one.
    lblHostedBy->hide();
    imgHostedBy = new QLabel(this);
    imgHostedBy->setObjectName(QStringLiteral("imgHostedBy"));
    imgHostedBy->setGeometry(60, at.hostedBy, 200, 117);
    imgHostedBy->setAlignment(Qt::AlignCenter);
    imgHostedBy->setAccessibleName(tr("Host's logo"));
    imgHostedBy->hide();

    lblDemoBlurb = new QLabel(translated("HomeScreen", beginHint), this);
    lblDemoBlurb->setObjectName(QStringLiteral("lblDemoBlurb"));
    lblDemoBlurb->setGeometry(30, at.blurb, 260, 54);
    lblDemoBlurb->setAlignment(Qt::AlignCenter);
    lblDemoBlurb->setWordWrap(true);

    btnScan = imageButton(this, ScanButton::start, QRect(60, at.scan, 200, 44));
    btnScan->setAccessibleName(tr("Start a Quest"));
    btnScan->setObjectName(QStringLiteral("btnScan"));
    scanButtonImage = ScanButton::start;

    btnUpcoming = new QPushButton(tr("Upcoming events"), this);
    btnUpcoming->setObjectName(QStringLiteral("btnUpcoming"));
    btnUpcoming->setFlat(true);
    btnUpcoming->setCursor(Qt::PointingHandCursor);
    btnUpcoming->setGeometry(60, at.upcoming, 200, 24);
    btnUpcoming->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; color: #8a4b1c;"
                       " text-decoration: underline; }"));

    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setGeometry(0, at.version, 320, 18);
    lblVersion->setAlignment(Qt::AlignCenter);

    btnAbout = menuButton(this, tr("About Larkway"), 66);
    btnAbout->setObjectName(QStringLiteral("btnAbout"));
    btnHost = menuButton(this, tr("Host a Hunt"), 100);
    btnHost->setObjectName(QStringLiteral("btnHost"));
    btnSelf = menuButton(this, tr("Self Guided"), 134);
    btnSelf->setObjectName(QStringLiteral("btnSelf"));

    const QString ink = QStringLiteral("color: #4a2f1b;");
    for (QLabel* label : {lblDemoBlurb, lblHostedBy, lblVersion})
        label->setStyleSheet(ink);

    connect(btnScan, &QPushButton::clicked, this, &HomeScreen::scanButtonTapped);
    connect(btnMenu, &QPushButton::clicked, this, &HomeScreen::menuButtonTapped);
    connect(btnInstructions, &QPushButton::clicked, this, &HomeScreen::instructionsButtonTapped);
    connect(btnAbout, &QPushButton::clicked, this, &HomeScreen::aboutUsButtonTapped);
    connect(btnHost, &QPushButton::clicked, this, &HomeScreen::createYourOwnButtonTapped);
    connect(btnSelf, &QPushButton::clicked, this, &HomeScreen::selfGuidedButtonTapped);
    connect(btnUpcoming, &QPushButton::clicked, this, &HomeScreen::upcomingEventsButtonTapped);
    // Tab goes from + into its menu while the menu is open.
    setTabOrder(btnMenu, btnAbout);
    setTabOrder(btnAbout, btnHost);
    setTabOrder(btnHost, btnSelf);
    // Escape only closes the menu. Without the check, pressing it while the menu is closed would
    // open it.
    KeyboardNavigation::onEscape(this, [this] {
        if (menuButtonImage == minusImage)
            menuButtonTapped();
    });
}

// Runs once, from the constructor. With a delegate of another type the cast gives null and no
// resume signal is connected.
void HomeScreen::viewDidLoad()
{
    hunt.store.checkDB();
    // After a restart the countdown resumes once the app is active, after this screen appeared.
    if (auto* app = dynamic_cast<LWAppDelegate*>(platform.delegate))
        connect(app, &LWAppDelegate::huntResumed, this, &HomeScreen::showHuntState);
    const QFont body = AppFonts::font(AppFonts::body, 13);
    for (QLabel* label : {lblDemoBlurb, lblHostedBy, lblVersion})
        label->setFont(body);
    btnUpcoming->setFont(body);
}

void HomeScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    viewWillAppear();
}

void HomeScreen::viewWillAppear()
{
    showHuntState();

    const QString logoName = platform.preferences.string(Key::logoName).value_or(QString());
    // isHidden() reports the label's own flag, not whether its parent is on screen, so the test
    // also works while the page is still appearing. Once the label is shown, later appearances
    // skip reading the file until hideHostedBy hides it again.
    if (!logoName.isEmpty() && lblHostedBy->isHidden()) {
        lblHostedBy->show();
        // A stored name that isLogoFileName rejects is never turned into a path. It yields a null
        // image, as a failed read does, and the default logo then stays up beside the label.
        const QImage image = isLogoFileName(logoName)
                                 ? PictureFiles::read(platform.documents.filePath(logoName))
                                 : QImage();
        if (!image.isNull()) {
            setHostedByImage(image);
            imgHostedBy->show();
            imgDefault->hide();
        }
    }

    lblVersion->setText(tr("Version %1").arg(QStringLiteral(LARKWAY_VERSION)));
    // Loaded at each appearance, ahead of the taps that play it through playPageFlip.
    flipPlayer.load();
}

// A missing timer value compares unequal to the running state, so a device with no hunt gets the
// start picture.
void HomeScreen::showHuntState()
{
    // While the team name prompt is up the hunt is starting: the state still reads "None", and
    // the button keeps what the hunt set.
    if (!teamNamePromptUp())
        setScanButtonImage(getTimerExpired() == HuntState::running ? ScanButton::inHunt
                                                                   : ScanButton::start);
}

// Fixes the height by layout and derives the width from the picture's proportions, then centres
// the result. A 400 by 200 image in the taller layout has ratio 0.5, so height 117 gives width 234
// and, on a 320-point page, x = 160 - 117 = 43. An image without width counts as square, which
// avoids a division by zero.
void HomeScreen::layOutHostedBy(const QImage& image)
{
    const double height = platform.storyboard->layoutName() == Storyboard::iPhone35 ? 107 : 117;
    const double ratio = image.width() > 0 ? double(image.height()) / image.width() : 1.0;
    const double width = height / ratio;
    const double x = this->width() / 2.0 - width / 2.0;
    const double y = imgHostedBy->y() + 2;
    Console::log(QStringLiteral("width: %1 height: %2")
                     .arg(double(image.width()), 0, 'f', 6)
                     .arg(double(image.height()), 0, 'f', 6));
    imgHostedBy->setGeometry(int(x), int(y), int(width + 0.5), int(height));
    Console::log(
        QStringLiteral("width: %1 height: %2").arg(width, 0, 'f', 6).arg(height, 0, 'f', 6));
}

void HomeScreen::setHostedByImage(const QImage& image)
{
    // The layout comes first because the scaling below reads the label's new size.
    layOutHostedBy(image);
    // Aspect fit inside the laid-out frame, in device pixels so a high-DPI screen stays sharp.
    const qreal ratio = imgHostedBy->devicePixelRatioF();
    // On a screen with ratio 2, a 234 by 117 label gets a 468 by 234 pixel picture. Setting the
    // same ratio on the pixmap makes it draw at 234 by 117 again rather than at double size.
    QPixmap fitted = QPixmap::fromImage(image).scaled(
        imgHostedBy->size() * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    fitted.setDevicePixelRatio(ratio);
    imgHostedBy->setPixmap(fitted);
}

// Swaps the default logo for the given one straight away, without going through the stored name,
// and returns the size the logo was laid out at.
QSizeF HomeScreen::showHostedByLogo(const QImage& image)
{
    lblHostedBy->show();
    imgHostedBy->show();
    imgDefault->hide();
    setHostedByImage(image);
    return imgHostedBy->size();
}

// Hiding the label also lets viewWillAppear load a stored logo again at the next appearance.
void HomeScreen::hideHostedBy()
{
    imgHostedBy->clear();
    lblHostedBy->hide();
    imgHostedBy->hide();
    imgDefault->show();
}

void HomeScreen::scanButtonTapped()
{
    hunt.scanner.scanButtonTapped(this);
}

void HomeScreen::menuButtonTapped()
{
    // Read before the name is switched: a plus means the menu is closed and this tap opens it.
    const bool open = menuButtonImage == plusImage;
    menuButtonImage = open ? minusImage : plusImage;
    btnMenu->setIcon(QIcon(imageNamed(menuButtonImage)));
    btnMenu->setAccessibleName(open ? tr("Hide menu") : tr("Show menu"));
    for (QPushButton* button : {btnAbout, btnHost, btnSelf}) {
        button->setVisible(open);
        // The entries overlap the logo area, so they are brought to the front of their siblings,
        // including any raised since they were built.
        button->raise();
    }
}

void HomeScreen::instructionsButtonTapped()
{
    PageFlip::forward(platform, NavigationController::of(this), ScreenId::instructions,
                      [this] { playPageFlip(); });
}

void HomeScreen::aboutUsButtonTapped()
{
    PageFlip::forward(platform, NavigationController::of(this), ScreenId::aboutUs,
                      [this] { playPageFlip(); });
}

void HomeScreen::createYourOwnButtonTapped()
{
    PageFlip::forward(platform, NavigationController::of(this), ScreenId::createYourOwn,
                      [this] { playPageFlip(); });
}

void HomeScreen::upcomingEventsButtonTapped()
{
    platform.alerts.show(translated("HomeScreen", comingSoon), tr("See upcoming Larkway events."));
}

void HomeScreen::selfGuidedButtonTapped()
{
    platform.alerts.show(translated("HomeScreen", comingSoon),
                         tr("Self guided Larkway scavenger hunts."));
}

void HomeScreen::playPageFlip()
{
    flipPlayer.play();
}

std::optional<QString> HomeScreen::getTimerExpired() const
{
    // The leading :: picks the free function. Without it the member of the same name would hide it
    // and the call would not compile.
    return ::getTimerExpired(platform.preferences);
}

// Keeps the remembered name, the picture, the accessible name and the hint in step, so the scan
// button should be changed through here. Any name other than the in-hunt one gets the wording for
// starting a quest.
void HomeScreen::setScanButtonImage(const QString& imageName)
{
    scanButtonImage = imageName;
    btnScan->setIcon(QIcon(imageNamed(imageName)));
    // The button's picture is its caption.
    btnScan->setAccessibleName(imageName == ScanButton::inHunt ? tr("Scan a Code")
                                                               : tr("Start a Quest"));
    lblDemoBlurb->setText(
        translated("HomeScreen", imageName == ScanButton::inHunt ? huntHint : beginHint));
}

// A prompt that still exists but has been hidden counts as gone, so teamNamePrompt may then put up
// a new one.
bool HomeScreen::teamNamePromptUp() const
{
    return teamDetails && !teamDetails->isHidden();
}

// Does nothing while a prompt is already up, so repeated calls neither stack prompts nor restart
// the slide. The preference is written and synchronised before the prompt is created.
void HomeScreen::teamNamePrompt()
{
    if (teamNamePromptUp())
        return;
    platform.preferences.setString(Key::teamPromptPresent, yes);
    platform.preferences.synchronize();

    QWidget* prompt =
        platform.storyboard
            ? platform.storyboard->instantiateViewControllerWithIdentifier(ScreenId::teamDetails)
            : nullptr;
    if (!prompt)
        return;
    teamDetails = prompt;
    const QSize screen = screenSize();
    // Reparenting gives this screen ownership of the prompt, but it also hides the widget, which
    // is why show() has to follow.
    prompt->setParent(this);
    // Starts with only the top 20 points on screen. On a 320 by 480 screen the prompt begins at
    // (60, 460) and slides up to (60, 90).
    prompt->setGeometry(screen.width() / 2 - 100, screen.height() - 20, 200, 200);
    prompt->show();
    prompt->raise();
    // No start value is set, so the slide begins at the geometry given above. As a child of the
    // prompt, the animation goes away with it if the prompt is destroyed midway.
    auto* slide = new QPropertyAnimation(prompt, "geometry", prompt);
    slide->setDuration(platform.animations.milliseconds(0.3));
    slide->setEndValue(QRect(screen.width() / 2 - 100, screen.height() / 2 - 150, 200, 200));
    // Once in place the prompt takes the keys, so the name can be typed straight away.
    connect(slide, &QPropertyAnimation::finished, prompt, [prompt] {
        if (auto* field = prompt->findChild<QLineEdit*>())
            field->setFocus(Qt::OtherFocusReason);
    });
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void HomeScreen::showWaitPrompt()
{
    // Any earlier wait prompt is removed first, so that this screen never loses track of one it
    // put up.
    if (waitPrompt)
        waitPrompt->remove();
    waitPrompt = WaitPrompt::showOver(this);
}

// Can be called with no wait prompt up; clearing the pointer afterwards keeps a later call from
// removing the same one twice.
void HomeScreen::removeWaitPrompt()
{
    if (waitPrompt)
        waitPrompt->remove();
    waitPrompt.clear();
}

void HomeScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintPaperPage(painter, this, QStringLiteral("LARKWAY"));
}
