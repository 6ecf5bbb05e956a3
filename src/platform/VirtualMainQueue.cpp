/*
 * Replays scheduled work in virtual time, moving the clock to each task's due time before running
 * it.
 */
#include "platform/VirtualMainQueue.h"

void VirtualMainQueue::schedule(TaskId id, double seconds, Work work, bool repeating)
{
    tasks.emplace(id, Task{elapsedSeconds + seconds, repeating ? seconds : 0.0, nextOrder++,
                           std::move(work)});
}

void VirtualMainQueue::drop(TaskId task)
{
    tasks.erase(task);
}

void VirtualMainQueue::advance(double seconds)
{
    const double target = elapsedSeconds + seconds;
    // Searches afresh every round, since the work just run may have added or dropped tasks.
    for (;;) {
        auto next = tasks.end();
        for (auto it = tasks.begin(); it != tasks.end(); ++it) {
            const Task& task = it->second;
            // Three ticks of 0.1 s add up to slightly more than 0.3, so advance(0.3) needs this
            // margin to run the third.
            if (task.due > target + 1e-9)
                continue;
            if (next == tasks.end() || task.due < next->second.due ||
                (task.due == next->second.due && task.order < next->second.order))
                next = it;
        }
        if (next == tasks.end())
            break;
        Task& task = next->second;
        clock.advance(task.due - elapsedSeconds);
        elapsedSeconds = qMax(elapsedSeconds, task.due);
        // Copied because the task may be erased, here or by the work itself, before the call
        // returns.
        Work work = task.work;
        if (task.interval > 0) {
            // A repeating tick keeps its id and goes to the back of the line for its next time.
            task.due += task.interval;
            task.order = nextOrder++;
        } else {
            tasks.erase(next);
        }
        work();
    }
    clock.advance(target - elapsedSeconds);
    elapsedSeconds = target;
}
