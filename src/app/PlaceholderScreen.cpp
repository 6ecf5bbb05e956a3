#include "app/PlaceholderScreen.h"

#include <QPainter>

#include "platform/AppFonts.h"
#include "platform/ImageNamed.h"

PlaceholderScreen::PlaceholderScreen(const QString& title, QWidget* parent)
    : QWidget(parent), title(title)
{
}

void PlaceholderScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap paper = imageNamed(QStringLiteral("paper_bg.png"));
    if (paper.isNull())
        painter.fillRect(rect(), QColor(0xf6, 0xef, 0xdc));
    else
        painter.drawPixmap(rect(), paper);
    const QPixmap header = imageNamed(QStringLiteral("header_bg.png"));
    const QRect band(0, 24, width(), 40);
    if (!header.isNull())
        painter.drawPixmap(band, header);
    painter.setFont(AppFonts::font(AppFonts::header, 24));
    painter.setPen(QColor(0x4a, 0x2f, 0x1b));
    painter.drawText(band, Qt::AlignCenter, title);
    const QPixmap logo = imageNamed(QStringLiteral("lw_logo.png"));
    if (!logo.isNull())
        painter.drawPixmap(QPoint((width() - logo.width()) / 2, height() / 2 - logo.height()),
                           logo);
}
