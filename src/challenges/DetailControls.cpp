/*
 * Creates a push button in one fixed look and returns it unconnected; the screen passed in becomes
 * its Qt parent and deletes it, so callers need only a plain pointer and their own click handler.
 */
#include "challenges/DetailControls.h"

#include <QPushButton>

#include "platform/AppFonts.h"

namespace DetailControls {

QPushButton* actionButton(QWidget* screen, const QString& caption, const QRect& frame)
{
    auto* button = new QPushButton(caption, screen);
    button->setCursor(Qt::PointingHandCursor);
    button->setGeometry(frame);
    button->setFont(AppFonts::font(AppFonts::header, 20));
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: #2f5d3a; border: 2px solid #f2e6c9;"
                       " border-radius: 10px; } QPushButton:pressed { background: #3f7a4d; }"));
    return button;
}

} // namespace DetailControls
