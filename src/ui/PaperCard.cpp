/*
 * Paints the backdrop and card with the caller's `QPainter`.
 */
#include "ui/PaperCard.h"

#include <QLinearGradient>
#include <QPainter>

QRectF paintPaperCard(QPainter& painter, const QRect& window, const QRect& card, const QColor& edge)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(window, QColor(30, 20, 10, 110));
    // The 3 pixel pen straddles the outline, so 1.5 comes off each side to keep the edge within
    // `card`.
    const QRectF box = QRectF(card).adjusted(1.5, 1.5, -1.5, -1.5);
    QLinearGradient paper(box.topLeft(), box.bottomLeft());
    paper.setColorAt(0, QColor(255, 249, 234));
    paper.setColorAt(1, QColor(246, 232, 204));
    painter.setPen(QPen(edge, 3));
    painter.setBrush(paper);
    painter.drawRoundedRect(box, 14, 14);
    return box;
}
