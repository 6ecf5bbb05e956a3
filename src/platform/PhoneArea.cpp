/*
 * Stores the area as a dynamic property on the window itself, so it lives and goes with that
 * window.
 */
#include "platform/PhoneArea.h"

#include <QVariant>
#include <QWidget>

namespace {

constexpr const char* property = "larkwayPhoneArea";

} // namespace

QRect phoneArea(const QWidget* window)
{
    if (!window)
        return {};
    // An unset property converts to an invalid rectangle.
    const QRect area = window->property(property).toRect();
    return area.isValid() ? area : window->rect();
}

void setPhoneArea(QWidget* window, const QRect& area)
{
    if (window)
        window->setProperty(property, area);
}
