/*
 * Builds and paints the time's-up box, a child widget with a picture and a faint button over it. A
 * click on the button only goes out as closeTapped; taking the box away is left to whoever
 * listens. The rounded shape is made twice with the same radius: paintEvent fills it with white,
 * and resizeEvent masks the widget, its children included.
 */
#include "app/TimePopUp.h"

#include <QBitmap>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "ui/AccessibleWidgets.h"
#include "ui/ImageNamed.h"

TimePopUpButton::TimePopUpButton(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void TimePopUpButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(alpha());
    painter.setPen(QColor(0x9a, 0x9a, 0x9a));
    painter.setBrush(Qt::white);
    // Half a pixel inwards keeps the one-pixel border whole inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

TimePopUp::TimePopUp(QWidget* window)
    : QWidget(window), image(new QLabel(this)), button(new TimePopUpButton(this))
{
    // In a 320 by 480 window this gives x 60 and y 115: centred across, 25 above the centre. It is
    // worked out once and does not follow a later resize of the window.
    setGeometry(window->width() / 2 - 100, window->height() / 2 - 125, side, side);
    // The picture reaches past the box on all four sides, and the mask trims it.
    image->setGeometry(-2, -2, 210, 212);
    image->setScaledContents(true);
    image->setPixmap(imageNamed(QStringLiteral("times_up")));
    button->setGeometry(70, 158, 53, 25);
    // The picture holds the popup's words; the popup reads as an alert of them.
    setAccessibleName(tr("Time's Up!"));
    setAccessibleDescription(tr("Head back to the starting area."));
    AccessibleWidgets::markDecorative(image);
    button->setAccessibleName(tr("OK"));
    connect(button, &QAbstractButton::clicked, this, &TimePopUp::closeTapped);
}

void TimePopUp::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(rect(), cornerRadius, cornerRadius);
    painter.fillPath(box, Qt::white);
}

void TimePopUp::resizeEvent(QResizeEvent*)
{
    // Round corners that clip the picture as well.
    QBitmap mask(size());
    // Bits left at color0 are cut away; those painted with color1 stay visible.
    mask.fill(Qt::color0);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::color1);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(rect(), cornerRadius, cornerRadius);
    // The painter must let go of the bitmap before it is used as the mask.
    painter.end();
    setMask(mask);
}
