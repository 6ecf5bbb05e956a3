/*
 * Keeps each piece of scheduled work in a map under its task id, next to its QTimer, and queues in
 * due order the ids whose time came while a hold was on.
 */
#pragma once

#include "platform/MainQueue.h"

#include <QObject>

#include <deque>
#include <map>

class QTimer;

class QtMainQueue : public QObject, public MainQueue {
public:
    using QObject::QObject;
    void hold() override;
    void release() override;

protected:
    void schedule(TaskId id, double seconds, Work work, bool repeating) override;
    void drop(TaskId id) override;

private:
    struct Task {
        QTimer* timer;
        Work work;
        bool repeating;
    };
    void fire(TaskId id);
    void run(TaskId id);
    void runKeptBack();

    std::map<TaskId, Task> tasks;
    std::deque<TaskId> keptBack; // fell due during a hold, in due order
    int holds = 0;
};
