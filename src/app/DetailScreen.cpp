#include "app/DetailScreen.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QShowEvent>
#include <algorithm>
#include <utility>

#include "app/PaperPage.h"
#include "app/TimerExpiredCheck.h"
#include "platform/PhoneArea.h"
#include "platform/Platform.h"
#include "ui/Animations.h"
#include "ui/DescriptionPage.h"
#include "ui/ImageNamed.h"
#include "ui/KeyboardNavigation.h"
#include "ui/NavigationController.h"
#include "ui/OnScreenKeyboard.h"
#include "ui/PageCurl.h"
#include "ui/PageFlip.h"
#include "ui/WebView.h"

namespace {

constexpr double liftSeconds = 0.3;
// The phone keyboard's height in points, upright and on its side.
constexpr double portraitKeyboard = 216;
constexpr double landscapeKeyboard = 162;
// Room kept between the field being edited and the keyboard's top edge.
constexpr int keyboardGap = 8;

} // namespace

DetailScreen::DetailScreen(Platform& platform, const QString& title, QWidget* parent)
    : QWidget(parent), platform(platform), flipBackPlayer(platform.sounds, PageSound::pageflipback),
      title(title)
{
    btnBack = new QPushButton(this);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnBack->setFlat(true);
    btnBack->setCursor(Qt::PointingHandCursor);
    btnBack->setGeometry(10, 28, 31, 31);
    btnBack->setIcon(QIcon(imageNamed(QStringLiteral("back.png"))));
    btnBack->setIconSize(QSize(31, 31));
    btnBack->setAccessibleName(tr("Back"));
    btnBack->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; }"));
    connect(btnBack, &QPushButton::clicked, this, [this] { backButtonTapped(); });
    KeyboardNavigation::onEscape(this, [this] {
        if (btnBack->isVisible())
            btnBack->click();
    });

    descriptionView = new WebView(this);
    descriptionView->setObjectName(QStringLiteral("descriptionView"));
    // The page's text is the view's description (WebView).
    descriptionView->setAccessibleName(tr("Description"));
    descriptionView->setTransparentBackground(true);
    descriptionView->setOpaque(false);
    descriptionView->setClipsToBounds(true);
    descriptionView->setPictures(platform.pagePictures);
    descriptionView->setOpenOutside(platform.openURL);
    descriptionView->hide(); // until a page goes in

    liftAnimation = new QPropertyAnimation(this, "pos", this);
    liftAnimation->setObjectName(QStringLiteral("liftAnimation"));
    liftAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    keyboardLift = new KeyboardLift(
        platform.keyboard, [this] { lift(); }, [this] { drop(); }, this);
}

DetailScreen::~DetailScreen() = default;

void DetailScreen::backButtonTapped()
{
    closeScreen();
}

bool DetailScreen::closeScreen()
{
    return PageFlip::back(platform, this, [this] { flipBackPlayer.play(); });
}

bool DetailScreen::timeIsUp()
{
    return TimerExpiredCheck::timeIsUp(platform, timerExpired);
}

void DetailScreen::showDescription(const QString& description)
{
    showPage(DescriptionPage::forChallenge(description));
}

void DetailScreen::showPage(const QString& html, const QUrl& baseUrl)
{
    // A screen fills its page before it first shows and again as it appears: the same page is
    // laid out once.
    const bool same = descriptionView->loadedHTML() == html &&
                      descriptionView->loadedBaseUrl() == baseUrl && !html.isEmpty();
    if (!same)
        descriptionView->loadHTMLString(html, baseUrl);
    descriptionView->show();
}

void DetailScreen::setPageTitle(const QString& newTitle)
{
    title = newTitle;
    update();
}

bool DetailScreen::event(QEvent* event)
{
    if (event->type() == PageCurl::prepareEvent()) {
        appear();
        preparedForCurl = true;
        return true;
    }
    return QWidget::event(event);
}

void DetailScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window coming back from the minimised state is no new appearance.
    if (event->spontaneous())
        return;
    updateBackButton();
    // The keys act on the screen that came up, not on the one it covers.
    if (!isAncestorOf(QApplication::focusWidget()))
        setFocus(Qt::OtherFocusReason);
    if (std::exchange(preparedForCurl, false))
        return;
    appear();
}

void DetailScreen::appear()
{
    timerExpired = TimerExpiredCheck::copy(platform.preferences);
    flipBackPlayer.load();
    updateBackButton();
    viewWillAppear();
}

void DetailScreen::updateBackButton()
{
    // A root screen has nothing to go back to.
    const NavigationController* stack = NavigationController::of(this);
    btnBack->setVisible(!stack || stack->viewControllers().size() != 1 ||
                        stack->topViewController() != this);
}

void DetailScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintPaperPage(painter, this, title);
}

void DetailScreen::liftWhileEditing(QWidget* field)
{
    field->installEventFilter(this);
}

bool DetailScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn)
        editingBegan(static_cast<QWidget*>(watched));
    else if (event->type() == QEvent::FocusOut)
        editingEnded();
    return QWidget::eventFilter(watched, event);
}

void DetailScreen::editingBegan(QWidget* field)
{
    if (editedField && editedField != field)
        editingEnded(); // focus moved straight from one field to the next
    editedField = field;
    keyboardLift->beginEditing();
}

void DetailScreen::editingEnded()
{
    keyboardLift->endEditing();
    editedField = nullptr;
}

void DetailScreen::lift()
{
    if (!editedField || !window())
        return;
    // Up only as far as the field needs to clear the keyboard, and never so far that the top of
    // the page (the question being answered) leaves the screen.
    const QRect screen = phoneArea(window());
    const bool portrait = screen.height() >= screen.width();
    const int keyboardTop =
        screen.bottom() + 1 - int(portrait ? portraitKeyboard : landscapeKeyboard);
    const QPoint rest = mapTo(window(), QPoint()) + settledPos() - pos();
    const int fieldBottom =
        rest.y() + editedField->mapTo(this, QPoint()).y() + editedField->height();
    int needed = fieldBottom + keyboardGap - keyboardTop;
    if (descriptionView->isVisibleTo(this))
        needed = std::min(needed, rest.y() + descriptionView->y() - screen.top());
    distance = std::max(0, needed);
    moveTo(settledPos() - QPoint(0, distance));
}

void DetailScreen::drop()
{
    moveTo(settledPos() + QPoint(0, distance));
    distance = 0;
}

QPoint DetailScreen::settledPos() const
{
    return liftAnimation->state() == QAbstractAnimation::Running
               ? liftAnimation->endValue().toPoint()
               : pos();
}

void DetailScreen::moveTo(const QPoint& target)
{
    // From wherever a running move has got to, so a quick up and down pair up.
    const QPoint from = pos();
    liftAnimation->stop();
    liftAnimation->setDuration(platform.animations.milliseconds(liftSeconds));
    liftAnimation->setStartValue(from);
    liftAnimation->setEndValue(target);
    liftAnimation->start();
}
