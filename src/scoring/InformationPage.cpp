#include "scoring/InformationPage.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>

#include "app/PaperPage.h"
#include "platform/AppFonts.h"
#include "platform/ImageNamed.h"
#include "platform/PageFlip.h"
#include "platform/Platform.h"
#include "platform/WebView.h"

namespace {

constexpr int headerTop = 24;
constexpr int headerHeight = 40;
// The countdown label lies over the lowest stretch of every screen of the tabs.
constexpr int countdownClearance = 60;

} // namespace

InformationPage::InformationPage(Platform& platform, const QString& header, QWidget* parent)
    : QWidget(parent), lblHeader(new QLabel(header, this)), btnBack(new QPushButton(this)),
      flipBackPlayer(platform.sounds, PageSound::pageflipback), platform(platform)
{
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    lblHeader->setAlignment(Qt::AlignCenter);
    lblHeader->setFont(AppFonts::font(AppFonts::header, 24));
    lblHeader->setStyleSheet(QStringLiteral("color: #4a2f1b; background: transparent;"));

    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnBack->setFlat(true);
    btnBack->setCursor(Qt::PointingHandCursor);
    btnBack->setIcon(QIcon(imageNamed(QStringLiteral("back.png"))));
    btnBack->setIconSize(QSize(31, 31));
    btnBack->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; }"));
    connect(btnBack, &QPushButton::clicked, this, &InformationPage::backButtonTapped);
}

WebView* InformationPage::makeWebView()
{
    auto* view = new WebView(this);
    view->setTransparentBackground(true);
    view->setOpaque(false);
    view->setClipsToBounds(true);
    view->setGeometry(webViewFrame());
    webViews << view;
    return view;
}

QRect InformationPage::webViewFrame() const
{
    const int top = headerTop + headerHeight + 8;
    return QRect(10, top, width() - 20, qMax(0, height() - top - countdownClearance));
}

void InformationPage::backButtonTapped()
{
    PageFlip::back(platform, this, [this] { flipBackPlayer.play(); });
}

void InformationPage::viewWillAppear()
{
    flipBackPlayer.load();
}

void InformationPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window coming back from being minimised is no new appearance.
    if (!event->spontaneous())
        viewWillAppear();
}

void InformationPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    lblHeader->setGeometry(48, headerTop, width() - 96, headerHeight);
    btnBack->setGeometry(10, headerTop + 4, 31, 31);
    for (WebView* view : webViews)
        view->setGeometry(webViewFrame());
}

void InformationPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintPaperPage(painter, this, QString());
}
