/*
 * Runs delayed and repeating work on QTimers, one per task, found by id until cancelled.
 */
#include "platform/QtMainQueue.h"

#include <QTimer>

MainQueue::TaskId QtMainQueue::after(double seconds, Work work)
{
    return start(seconds, std::move(work), false);
}

MainQueue::TaskId QtMainQueue::every(double seconds, Work work)
{
    return start(seconds, std::move(work), true);
}

void QtMainQueue::cancel(TaskId task)
{
    auto found = timers.find(task);
    if (found == timers.end())
        return;
    found->second->stop();
    // Deletion waits for the event loop because a one-shot cancels itself inside its own timer's
    // slot, whose closure must outlive that call.
    found->second->deleteLater();
    timers.erase(found);
}

MainQueue::TaskId QtMainQueue::start(double seconds, Work work, bool repeating)
{
    const TaskId id = nextId++;
    auto* timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(!repeating);
    // Rounds to the nearest millisecond, so 0.0126 s gives 13; negative delays become 0.
    timer->setInterval(qMax(0, int(seconds * 1000.0 + 0.5)));
    timers[id] = timer;
    connect(timer, &QTimer::timeout, this, [this, id, repeating, work = std::move(work)] {
        if (!repeating)
            cancel(id);
        work();
    });
    timer->start();
    return id;
}
