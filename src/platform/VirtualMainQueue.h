#pragma once

#include "platform/Clock.h"
#include "platform/MainQueue.h"

#include <map>

// Virtual time for tests: nothing runs until advance(), which runs the due work in due order
// (first scheduled first for equal times) and moves the clock along with it.
class VirtualMainQueue : public MainQueue {
public:
    explicit VirtualMainQueue(SettableClock& clock) : clock(clock) {}

    void advance(double seconds);
    int pending() const { return int(tasks.size()); }
    double elapsed() const { return elapsedSeconds; }

protected:
    void schedule(TaskId id, double seconds, Work work, bool repeating) override;
    void drop(TaskId id) override;

private:
    struct Task {
        double due;
        double interval; // 0 for one-shot work
        quint64 order;   // scheduling order, the tie-break for equal due times
        Work work;
    };
    SettableClock& clock;
    std::map<TaskId, Task> tasks;
    quint64 nextOrder = 0;
    double elapsedSeconds = 0;
};
