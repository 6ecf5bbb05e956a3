/*
 * Paints one centred line of text on top of what the base class draws.
 */
#include "scoring/InformationPlaceholder.h"

#include <QPainter>

#include "platform/AppFonts.h"

InformationPlaceholder::InformationPlaceholder(Platform& platform, const QString& title,
                                               QWidget* parent)
    : DetailViewController(platform, title, parent)
{
}

void InformationPlaceholder::paintEvent(QPaintEvent* event)
{
    // The base class paints first; called after the text, it could paint over it. On a 320-wide
    // page the text wraps within 260.
    DetailViewController::paintEvent(event);
    QPainter painter(this);
    painter.setFont(AppFonts::font(AppFonts::body, 14));
    painter.setPen(QColor(0x4a, 0x2f, 0x1b));
    painter.drawText(QRect(30, 110, width() - 60, 80), Qt::AlignCenter | Qt::TextWordWrap,
                     QStringLiteral("This page is on its way."));
}
