#pragma once

#include <QColor>
#include <QRect>

class QPainter;

// What a card over the whole window draws, alerts and the compose sheet alike: the window dimmed
// behind it, and the card on paper with a rounded edge of `edge`. Returns the card's drawn box.
QRectF paintPaperCard(QPainter& painter, const QRect& window, const QRect& card,
                      const QColor& edge);
