#include "scoring/InformationPlaceholder.h"

#include <QPainter>
#include <QPushButton>

#include "app/PaperPage.h"
#include "platform/AppFonts.h"
#include "platform/ImageNamed.h"
#include "platform/PageFlip.h"
#include "platform/Platform.h"

InformationPlaceholder::InformationPlaceholder(Platform& platform, const QString& title,
                                               QWidget* parent)
    : QWidget(parent), platform(platform), title(title),
      flipBackPlayer(platform.sounds, PageSound::pageflipback)
{
    auto* back = new QPushButton(this);
    back->setObjectName(QStringLiteral("btnBack"));
    back->setFlat(true);
    back->setCursor(Qt::PointingHandCursor);
    back->setGeometry(10, 28, 31, 31);
    back->setIcon(QIcon(imageNamed(QStringLiteral("back.png"))));
    back->setIconSize(QSize(31, 31));
    back->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    connect(back, &QPushButton::clicked, this, &InformationPlaceholder::backButtonTapped);
}

void InformationPlaceholder::backButtonTapped()
{
    PageFlip::back(platform, this, [this] { flipBackPlayer.play(); });
}

void InformationPlaceholder::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    flipBackPlayer.load();
}

void InformationPlaceholder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintPaperPage(painter, this, title);
    painter.setFont(AppFonts::font(AppFonts::body, 14));
    painter.drawText(QRect(30, 110, width() - 60, 80), Qt::AlignCenter | Qt::TextWordWrap,
                     QStringLiteral("This page is on its way."));
}
