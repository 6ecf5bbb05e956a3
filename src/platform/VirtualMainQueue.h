#pragma once

#include "platform/Clock.h"
#include "platform/MainQueue.h"

#include <map>

// Virtual time for tests: nothing runs until advance(), which runs the due work in due order
// (first scheduled first for equal times) and moves the clock along with it.
class VirtualMainQueue : public MainQueue {
public:
    explicit VirtualMainQueue(SettableClock& clock) : clock(clock) {}

    TaskId after(double seconds, Work work) override;
    TaskId every(double seconds, Work work) override;
    void cancel(TaskId task) override;

    void advance(double seconds);
    int pending() const { return int(tasks.size()); }
    double elapsed() const { return elapsedSeconds; }

private:
    struct Task {
        double due;
        double interval; // 0 for one-shot work
        quint64 order;   // scheduling order, the tie-break for equal due times
        Work work;
    };
    TaskId schedule(double due, double interval, Work work);

    SettableClock& clock;
    std::map<TaskId, Task> tasks;
    TaskId nextId = 1;
    quint64 nextOrder = 0;
    double elapsedSeconds = 0;
};
