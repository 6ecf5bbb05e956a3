#pragma once

#include <QtGlobal>

#include <functional>

// Work scheduled on the main thread: dispatch-after and repeating ticks.
class MainQueue {
public:
    using Work = std::function<void()>;
    using TaskId = quint64;

    virtual ~MainQueue() = default;
    // Runs `work` once, `seconds` from now; equal due times run in the order scheduled.
    virtual TaskId after(double seconds, Work work) = 0;
    // Runs `work` every `seconds`, the first time `seconds` from now, until cancelled.
    virtual TaskId every(double seconds, Work work) = 0;
    virtual void cancel(TaskId task) = 0;

    // The main thread waits in a synchronous request. Work that falls due meanwhile is kept back
    // and runs, in due order, once the last hold is released, as on a thread that really blocks.
    // Queues that only run when told to (virtual time) have nothing to keep back.
    virtual void hold() {}
    virtual void release() {}
};
