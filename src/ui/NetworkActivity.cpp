/*
 * Counts overlapping work and shows a small spinner in a window's corner while the count is above
 * zero. Each begin() needs its own end(). Only the steps from 0 to 1 and from 1 to 0 emit
 * visibleChanged, which the installed spinner follows.
 */
#include "ui/NetworkActivity.h"

#include <QEvent>
#include <QWidget>

#include "ui/ActivitySpinner.h"

namespace {

constexpr int indicatorSize = 14;

// Keeps the spinner on top of whatever the window shows next.
class StayOnTop : public QObject {
public:
    // Being a child of the indicator, the filter is deleted with it and does not outlive the
    // pointer it raises.
    StayOnTop(QWidget* window, QWidget* indicator) : QObject(indicator), indicator(indicator)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ZOrderChange ||
            event->type() == QEvent::Resize)
            indicator->raise();
        return false;
    }

private:
    QWidget* indicator;
};

} // namespace

void NetworkActivity::begin()
{
    if (++running == 1)
        emit visibleChanged(true);
}

void NetworkActivity::end()
{
    // An end() without a begin() is ignored, which keeps the count from going below zero.
    if (running == 0)
        return;
    if (--running == 0)
        emit visibleChanged(false);
}

QWidget* installNetworkActivityIndicator(NetworkActivity& activity, QWidget* window)
{
    auto* spinner = new ActivitySpinner(window, QColor(60, 40, 20));
    spinner->setObjectName(QStringLiteral("networkActivityIndicator"));
    spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    spinner->setGeometry(4, 4, indicatorSize, indicatorSize);
    spinner->setToolTip(NetworkActivity::tr("Uploading"));
    new StayOnTop(window, spinner);
    auto follow = [spinner](bool visible) {
        spinner->setVisible(visible);
        if (visible) {
            spinner->raise();
            spinner->startAnimating();
        } else {
            spinner->stopAnimating();
        }
    };
    QObject::connect(&activity, &NetworkActivity::visibleChanged, spinner, follow);
    // Work may have begun before the install: with the count at 1, another begin() makes 2 and
    // emits nothing, so the present state is applied directly.
    follow(activity.isVisible());
    return spinner;
}
