/*
 * Queues work to run once or repeatedly after a delay. A task given a context is cancelled when
 * that object is destroyed, through a connection kept in `guards` under the task's id.
 */
#include "platform/MainQueue.h"

MainQueue::TaskId MainQueue::after(double seconds, Work work, QObject* context)
{
    return add(seconds, std::move(work), context, false);
}

MainQueue::TaskId MainQueue::every(double seconds, Work work, QObject* context)
{
    return add(seconds, std::move(work), context, true);
}

void MainQueue::cancel(TaskId task)
{
    forget(task);
    drop(task);
}

MainQueue::TaskId MainQueue::add(double seconds, Work work, QObject* context, bool repeating)
{
    const TaskId id = nextId++;
    if (context)
        guards.emplace(id, QObject::connect(context, &QObject::destroyed, &receiver,
                                            [this, id] { cancel(id); }));
    if (!repeating && context)
        // A finished task stops watching, so a long-lived context does not gather connections.
        work = [this, id, work = std::move(work)] {
            // Comes before the work, which may destroy the context and would otherwise cancel its
            // own task while running.
            forget(id);
            work();
        };
    schedule(id, seconds, std::move(work), repeating);
    return id;
}

void MainQueue::forget(TaskId id)
{
    const auto found = guards.find(id);
    // Normal for a task without a context.
    if (found == guards.end())
        return;
    QObject::disconnect(found->second);
    guards.erase(found);
}
