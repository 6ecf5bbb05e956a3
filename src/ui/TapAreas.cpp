#include "ui/TapAreas.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <cmath>
#include <limits>

namespace {

QRect drawnRect(const QAbstractButton* button, const QWidget* window)
{
    const QRect shown = button->visibleRegion().boundingRect();
    return shown.isEmpty() ? QRect() : QRect(button->mapTo(window, shown.topLeft()), shown.size());
}

QPoint nearestInside(const QRect& rect, const QPoint& point)
{
    return QPoint(qBound(rect.left(), point.x(), rect.right()),
                  qBound(rect.top(), point.y(), rect.bottom()));
}

double distance(const QPoint& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

bool takesTaps(const QAbstractButton* button, const QWidget* window)
{
    return button->window() == window && button->isVisible() && button->isEnabled() &&
           !button->testAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace

TapAreas::TapAreas(QWidget* window) : QObject(window), window(window)
{
    window->installEventFilter(this);
}

void TapAreas::install(QWidget* window)
{
    new TapAreas(window);
}

QRect TapAreas::tapRect(const QAbstractButton* button)
{
    const QWidget* window = button->window();
    QRect area = drawnRect(button, window);
    if (area.isEmpty())
        return area;
    const int wider = qMax(0, minimumSide - area.width());
    const int taller = qMax(0, minimumSide - area.height());
    area.adjust(-wider / 2, -taller / 2, wider - wider / 2, taller - taller / 2);
    return area.intersected(window->rect());
}

QAbstractButton* TapAreas::targetAt(QWidget* window, const QPoint& point)
{
    // A tap on a button (a disabled one too) is that button's.
    for (QWidget* under = window->childAt(point); under && under != window;
         under = under->parentWidget())
        if (qobject_cast<QAbstractButton*>(under))
            return nullptr;
    QAbstractButton* best = nullptr;
    double bestEdge = std::numeric_limits<double>::max();
    double bestMiddle = bestEdge;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!takesTaps(button, window) || !tapRect(button).contains(point))
            continue;
        const QRect drawn = drawnRect(button, window);
        const QPoint reach = nearestInside(drawn, point);
        // Only a button that shows at the point the tap would reach it, not one under a sheet.
        QWidget* top = window->childAt(reach);
        if (top != button && !button->isAncestorOf(top))
            continue;
        // Nearest by the edge, so a tap beside a wide button is not taken by a small one whose
        // middle happens to be closer; equal edges go by the middle.
        const double edge = distance(point, reach);
        const double middle = distance(point, QRectF(drawn).center());
        if (edge < bestEdge || (edge == bestEdge && middle < bestMiddle)) {
            best = button;
            bestEdge = edge;
            bestMiddle = middle;
        }
    }
    return best;
}

bool TapAreas::eventFilter(QObject* watched, QEvent* event)
{
    // Only what reaches the window itself: taps that no control on the way took.
    if (watched != window)
        return false;
    if (forwarding && event->isPointerEvent()) {
        event->accept();
        return true;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        held = targetAt(window, mouse->position().toPoint());
        if (!held)
            return false;
        forward(mouse, event->type());
        return true;
    }
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        if (!held)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        forward(mouse, event->type());
        if (event->type() == QEvent::MouseButtonRelease && !mouse->buttons())
            held = nullptr;
        return true;
    }
    default:
        return false;
    }
}

void TapAreas::forward(QMouseEvent* event, QEvent::Type type)
{
    const QPointer<QAbstractButton> button = held;
    const QPoint point = event->position().toPoint();
    // Still within the button's area: the point of the button nearest the finger, so the
    // button counts it as on itself. Dragged out of it: where the finger is, so it lets go.
    const QPoint at =
        tapRect(button).contains(point) ? nearestInside(drawnRect(button, window), point) : point;
    const QPoint local = button->mapFrom(window, at);
    QMouseEvent moved(type, local, at, button->mapToGlobal(local), event->button(),
                      event->buttons(), event->modifiers(), event->pointingDevice());
    forwarding = true;
    QCoreApplication::sendEvent(button, &moved);
    forwarding = false;
    event->accept();
}
