/*
 * Gives the buttons and tables of the challenge screens a common look and handling. actionButton
 * makes a new button, while makeTable changes a table the caller already has. Neither connects a
 * signal, so what a tap does is left to the caller.
 */
#include "challenges/ChallengeControls.h"

#include <QAbstractItemView>
#include <QPushButton>
#include <QScrollBar>
#include <QScroller>

#include "ui/AppFonts.h"

namespace ChallengeControls {

QPushButton* actionButton(QWidget* screen, const QString& caption, const QRect& frame)
{
    // The screen is the parent and deletes the button with itself. A button added once the screen
    // is visible stays hidden until it is shown.
    auto* button = new QPushButton(caption, screen);
    button->setCursor(Qt::PointingHandCursor);
    button->setGeometry(frame);
    button->setFont(AppFonts::font(AppFonts::header, 20));
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: #2f5d3a; border: 2px solid #f2e6c9;"
                       " border-radius: 10px; } QPushButton:pressed { background: #3f7a4d; }"));
    return button;
}

void makeTable(QAbstractItemView* table)
{
    table->setFrameShape(QFrame::NoFrame);
    // A tapped row gets no highlight, but the view still reports the click.
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets a drag stop between two rows instead of jumping a whole row.
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Reached by Tab (the arrows walk the rows, Return opens one), never taken by a tap.
    table->setFocusPolicy(Qt::TabFocus);
    table->viewport()->setCursor(Qt::PointingHandCursor);
    // The base colour and the viewport's own fill are both cleared, so that the page behind shows
    // through.
    QPalette clear = table->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    table->setPalette(clear);
    table->viewport()->setAutoFillBackground(false);
    // Only touch drags scroll this way; mouse drags are left alone.
    QScroller::grabGesture(table->viewport(), QScroller::TouchGesture);
    // The handle keeps at least 24 pixels however long the list grows.
    table->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 6px; margin: 2px 1px; }"
        "QScrollBar::handle:vertical { background: rgba(74, 47, 27, 110); border-radius: 2px;"
        " min-height: 24px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { height: 0px; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }"));
}

} // namespace ChallengeControls
