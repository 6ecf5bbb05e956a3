/*
 * Runs work once after a delay or repeatedly, on Qt timers, and keeps it back while a hold is in
 * force. A timeout goes to fire(), which runs the task or, during a hold, lists its id in
 * keptBack; the release that ends the last hold queues runKeptBack(), which works through that
 * list in order.
 */
#include "platform/qt/QtMainQueue.h"

#include <QTimer>

#include <algorithm>

void QtMainQueue::drop(TaskId task)
{
    auto found = tasks.find(task);
    if (found == tasks.end())
        return;
    found->second.timer->stop();
    // This may be running inside the timer's own timeout, so the timer must outlive the call.
    found->second.timer->deleteLater();
    tasks.erase(found);
    keptBack.erase(std::remove(keptBack.begin(), keptBack.end(), task), keptBack.end());
}

void QtMainQueue::hold()
{
    ++holds;
}

void QtMainQueue::release()
{
    if (holds == 0 || --holds > 0 || keptBack.empty())
        return;
    // Not at once: the code that waited has not finished yet.
    QTimer::singleShot(0, this, [this] { runKeptBack(); });
}

void QtMainQueue::schedule(TaskId id, double seconds, Work work, bool repeating)
{
    auto* timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(!repeating);
    // Rounded to the nearest millisecond: 0.0016 s gives 2. A negative delay gives 0.
    timer->setInterval(qMax(0, int(seconds * 1000.0 + 0.5)));
    tasks.emplace(id, Task{timer, std::move(work), repeating});
    connect(timer, &QTimer::timeout, this, [this, id] { fire(id); });
    timer->start();
}

void QtMainQueue::fire(TaskId id)
{
    if (holds > 0) {
        // A tick missed while blocked fires once afterwards, like a run-loop timer.
        if (std::find(keptBack.begin(), keptBack.end(), id) == keptBack.end())
            keptBack.push_back(id);
        return;
    }
    // Work kept back fell due earlier than this.
    runKeptBack();
    // The work just run may have called hold().
    if (holds == 0)
        run(id);
    else if (std::find(keptBack.begin(), keptBack.end(), id) == keptBack.end())
        keptBack.push_back(id);
}

void QtMainQueue::run(TaskId id)
{
    auto found = tasks.find(id);
    if (found == tasks.end())
        return;
    // A copy, since dropping the task destroys the stored function before or while it runs.
    Work work = found->second.work;
    if (!found->second.repeating)
        drop(id);
    work();
}

void QtMainQueue::runKeptBack()
{
    // Checked each time round: work that calls hold() leaves the rest for a later release.
    while (holds == 0 && !keptBack.empty()) {
        const TaskId id = keptBack.front();
        keptBack.pop_front();
        run(id);
    }
}
