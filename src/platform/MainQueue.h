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
};
