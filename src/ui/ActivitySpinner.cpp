/*
 * Draws a wheel of twelve spokes and turns it with a timer: a tick only moves `step` on by one and
 * asks for a repaint, and paintEvent() works out the fade from that number.
 */
#include "ui/ActivitySpinner.h"

#include <QPainter>
#include <QTimer>

#include <cmath>
#include <numbers>

ActivitySpinner::ActivitySpinner(QWidget* parent, QColor color)
    : QWidget(parent), timer(new QTimer(this)), spokeColor(color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer->setInterval(80);
    connect(timer, &QTimer::timeout, this, [this] {
        step = (step + 1) % 12;
        update();
    });
}

void ActivitySpinner::startAnimating()
{
    timer->start();
    show();
}

void ActivitySpinner::stopAnimating()
{
    timer->stop();
    hide();
}

bool ActivitySpinner::isAnimating() const
{
    return timer->isActive();
}

void ActivitySpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = qMin(width(), height());
    const double outer = side * 0.42;
    const double inner = side * 0.2;
    painter.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < 12; ++i) {
        QColor c = spokeColor;
        // Adding 12 keeps the remainder from going negative. At step 1, spoke 1 gives 0 and is
        // faintest at 0.25, while spoke 0 gives 11 and is fully opaque, so the bright end moves
        // clockwise.
        c.setAlphaF(float(0.25 + 0.75 * ((i - step + 12) % 12) / 11.0));
        painter.setPen(QPen(c, side * 0.09, Qt::SolidLine, Qt::RoundCap));
        const double angle = i * std::numbers::pi / 6.0;
        painter.drawLine(QPointF(inner * std::sin(angle), -inner * std::cos(angle)),
                         QPointF(outer * std::sin(angle), -outer * std::cos(angle)));
    }
}
