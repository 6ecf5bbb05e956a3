#pragma once

#include <QMetaObject>
#include <QObject>
#include <QtGlobal>

#include <functional>
#include <map>

// Work scheduled on the main thread: dispatch-after and repeating ticks. Every task names a
// context, as QTimer::singleShot does: once the context is destroyed the task never runs again
// and its work is released. A null context is for work of app-lifetime owners only.
class MainQueue {
public:
    using Work = std::function<void()>;
    using TaskId = quint64;

    MainQueue() = default;
    virtual ~MainQueue() = default;
    MainQueue(const MainQueue&) = delete;
    MainQueue& operator=(const MainQueue&) = delete;

    // Runs `work` once, `seconds` from now; equal due times run in the order scheduled.
    TaskId after(double seconds, Work work, QObject* context);
    // Runs `work` every `seconds`, the first time `seconds` from now, until cancelled.
    TaskId every(double seconds, Work work, QObject* context);
    // Drops the task and releases its work; unknown or finished tasks are ignored.
    void cancel(TaskId task);

    // The main thread waits in a synchronous request. Work that falls due meanwhile is kept back
    // and runs, in due order, once the last hold is released, as on a thread that really blocks.
    // Queues that only run when told to (virtual time) have nothing to keep back.
    virtual void hold() {}
    virtual void release() {}

protected:
    // The queue's own timing: run `work` after `seconds` (again and again when repeating) under
    // `id` until drop(id). A one-shot task is dropped by the queue before its work runs.
    virtual void schedule(TaskId id, double seconds, Work work, bool repeating) = 0;
    virtual void drop(TaskId id) = 0;

private:
    TaskId add(double seconds, Work work, QObject* context, bool repeating);
    void forget(TaskId id);

    TaskId nextId = 1;
    std::map<TaskId, QMetaObject::Connection> guards; // tasks that watch their context
    QObject receiver;                                 // ends the watching when the queue goes first
};
