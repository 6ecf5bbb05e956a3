/*
 * Adds the logo on top of what DetailScreen paints, centred across, with its bottom edge on the
 * screen's middle line.
 */
#include "app/PlaceholderScreen.h"

#include <QPainter>

#include "ui/ImageNamed.h"

PlaceholderScreen::PlaceholderScreen(Platform& platform, const QString& title, QWidget* parent)
    : DetailScreen(platform, title, parent)
{
}

void PlaceholderScreen::paintEvent(QPaintEvent* event)
{
    DetailScreen::paintEvent(event);
    QPainter painter(this);
    const QPixmap logo = imageNamed(QStringLiteral("lw_logo.png"));
    // The logical size, not the pixel count, is what centres it on high-density screens.
    const QSize size = logo.deviceIndependentSize().toSize();
    if (!logo.isNull())
        painter.drawPixmap(QPoint((width() - size.width()) / 2, height() / 2 - size.height()),
                           logo);
}
