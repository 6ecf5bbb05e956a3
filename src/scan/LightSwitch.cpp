/*
 * Paints a check box as a pill with a round knob, reading isChecked() at each paint, so the knob
 * jumps between its ends and no extra state has to be kept in step.
 */
#include "scan/LightSwitch.h"

#include <QPainter>

LightSwitch::LightSwitch(QWidget* parent) : QCheckBox(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void LightSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    const QColor on(76, 217, 100);
    painter.setPen(QPen(isChecked() ? on : QColor(214, 214, 214), 1.5));
    painter.setBrush(isChecked() ? on : QColor(255, 255, 255));
    painter.drawRoundedRect(track, radius, radius);

    const qreal knob = track.height() - 2;
    // In the fixed 51 x 31 size the knob is 27 wide; its left edge lies at 2 when off and 22 when
    // on.
    const qreal x = isChecked() ? track.right() - knob - 1 : track.left() + 1;
    painter.setPen(QPen(QColor(0, 0, 0, 40), 1));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 1, knob, knob));
    if (hasFocus()) {
        painter.setPen(QPen(palette().highlight(), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track, radius, radius);
    }
}
