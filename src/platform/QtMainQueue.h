/*
 * A task queue driven by the Qt event loop.
 */
#pragma once

#include "platform/MainQueue.h"

#include <QObject>

#include <map>

class QTimer;

class QtMainQueue : public QObject, public MainQueue {
public:
    using QObject::QObject;
    TaskId after(double seconds, Work work) override;
    TaskId every(double seconds, Work work) override;
    void cancel(TaskId task) override;

private:
    TaskId start(double seconds, Work work, bool repeating);
    /* Live tasks only; the timers are QObject children of the queue. */
    std::map<TaskId, QTimer*> timers;
    TaskId nextId = 1;
};
