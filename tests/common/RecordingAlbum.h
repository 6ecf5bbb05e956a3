#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "platform/Album.h"

// The photo album for tests: every picture handed to it is kept in order. A save reports on the
// next turn of the event loop, as the device's does, with `failWith` as its error (empty: saved).
// With `holdCompletions` the reports wait until completePending().
class RecordingAlbum : public Album {
public:
    QList<QImage> saved;
    QList<QByteArray> savedPng; // beside each of `saved`: the file it came with, or empty
    QString failWith;
    bool holdCompletions = false;

    void save(const QImage& image, Completion done, QObject* context) override;
    void savePng(const QImage& image, const QByteArray& png, Completion done,
                 QObject* context) override;
    // Delivers every report still waiting, oldest first; returns how many were delivered.
    int completePending();
    int pendingCount() const { return int(pending.size()); }

private:
    struct Pending {
        Completion done;
        QPointer<QObject> context;
        bool guarded;
        QString error;
    };
    void deliver(const Pending& report);

    QList<Pending> pending;
    QObject lifetime; // stands in for a missing context
};
