/*
 * Briefly marks the handle of a scroll bar when a view appears, to show that there is more to
 * scroll to. `flashWhenShown` puts the work on the queue; `flash` then lays out the rows, asks the
 * bar's style where the handle is and lays a small overlay widget over it. The overlay is a child
 * of the bar and goes away after `flashSeconds`, or sooner if the bar moves or its range changes.
 */
#include "ui/ScrollIndicators.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include "platform/MainQueue.h"

namespace {

// Drawn over the handle of the bar it belongs to.
class IndicatorFlash : public QWidget {
public:
    explicit IndicatorFlash(QScrollBar* bar) : QWidget(bar)
    {
        setObjectName(QStringLiteral("scrollIndicatorFlash"));
        // Lets a press through to the handle beneath, so it can be dragged during a flash.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
        // The overlay does not follow the handle, so it is hidden as soon as its place may be
        // wrong.
        connect(bar, &QScrollBar::valueChanged, this, &QWidget::hide);
        connect(bar, &QScrollBar::rangeChanged, this, &QWidget::hide);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(74, 47, 27, 190));
        // Half the shorter side gives round ends: a mark 6 wide and 40 high gets a radius of 3.
        const qreal radius = qMin(width(), height()) / 2.0;
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }
};

IndicatorFlash* flashOf(const QScrollBar* bar)
{
    return bar ? bar->findChild<IndicatorFlash*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QRect handleRect(QScrollBar* bar)
{
    // Filled by hand, because the method with which `QScrollBar` fills such an option is
    // protected.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    if (bar->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider,
                                        bar);
}

void flash(QAbstractScrollArea* area, MainQueue& queue)
{
    // The rows laid out now rather than on the view's own next turn (which this replaces), so
    // the bar's range is known.
    if (auto* view = qobject_cast<QAbstractItemView*>(area))
        view->doItemsLayout();
    QScrollBar* bar = area->verticalScrollBar();
    // An equal minimum and maximum mean that all the content fits, so there is nothing to point
    // out.
    if (!area->isVisible() || !bar || bar->isHidden() || bar->maximum() <= bar->minimum())
        return;
    const QRect handle = handleRect(bar);
    if (handle.isEmpty())
        return;
    IndicatorFlash* mark = flashOf(bar);
    if (!mark)
        mark = new IndicatorFlash(bar);
    // Set at each flash, since the handle's size and place change with the content.
    mark->setGeometry(handle);
    mark->raise();
    mark->show();
    queue.after(
        ScrollIndicators::flashSeconds, [mark] { mark->hide(); }, mark);
}

} // namespace

namespace ScrollIndicators {

void flashWhenShown(QAbstractScrollArea* area, MainQueue& queue)
{
    // A view lays out its rows, and so sets the bar's range, on the next turn of the event loop.
    const QPointer<QAbstractScrollArea> guard(area);
    queue.after(
        0,
        [guard, &queue] {
            // The area may have been deleted before this turn. `queue` is held by reference and
            // must still exist then.
            if (guard)
                flash(guard, queue);
        },
        area);
}

void useSlimIndicator(QAbstractScrollArea* area)
{
    // `handleRect` asks the bar's own style, so a flash takes its size from the handle described
    // here. The step buttons get no height, which leaves the whole length to the handle's track.
    area->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 6px; margin: 2px 1px; }"
        "QScrollBar::handle:vertical { background: rgba(74, 47, 27, 110); border-radius: 2px;"
        " min-height: 24px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { height: 0px; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }"));
}

bool isFlashing(const QAbstractScrollArea* area)
{
    const IndicatorFlash* mark = flashOf(area->verticalScrollBar());
    // `isHidden` reports an explicit hide only, so a flash still counts while a parent widget is
    // not on screen.
    return mark && !mark->isHidden();
}

} // namespace ScrollIndicators
