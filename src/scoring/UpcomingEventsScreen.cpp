/*
 * Paints one centred, word-wrapped sentence on top of what the shared information page draws.
 */
#include "scoring/UpcomingEventsScreen.h"

#include <QPainter>

#include "ui/AppFonts.h"

UpcomingEventsScreen::UpcomingEventsScreen(Platform& platform, QWidget* parent)
    : InformationPage(platform, tr("UPCOMING EVENTS"), parent)
{
}

void UpcomingEventsScreen::paintEvent(QPaintEvent* event)
{
    // The base page paints first, so its drawing lies under the sentence.
    InformationPage::paintEvent(event);
    QPainter painter(this);
    painter.setFont(AppFonts::font(AppFonts::body, 14));
    painter.setPen(QColor(0x4a, 0x2f, 0x1b));
    painter.drawText(QRect(30, 110, width() - 60, 80), Qt::AlignCenter | Qt::TextWordWrap,
                     tr("No events are announced yet."));
}
