/*
 * Keeps saved pictures in memory and reports each save later, through the event loop or through
 * completePending(). Both paths end in deliver(), which drops reports whose context has died.
 */
#include "common/RecordingAlbum.h"

#include <QTimer>

void RecordingAlbum::save(const QImage& image, Completion done, QObject* context)
{
    savePng(image, QByteArray(), std::move(done), context);
}

void RecordingAlbum::savePng(const QImage& image, const QByteArray& png, Completion done,
                             QObject* context)
{
    if (failWith.isEmpty()) {
        saved.append(image);
        savedPng.append(png);
    }
    // The error is copied now, so changing `failWith` later leaves this report alone.
    Pending report{std::move(done), context, context != nullptr, failWith};
    if (holdCompletions) {
        pending.append(std::move(report));
        return;
    }
    QTimer::singleShot(0, context ? context : &lifetime,
                       [this, report = std::move(report)] { deliver(report); });
}

int RecordingAlbum::completePending()
{
    // The list is emptied first, so a save made inside a callback waits for the next call.
    const QList<Pending> due = std::exchange(pending, {});
    for (const Pending& report : due)
        deliver(report);
    return int(due.size());
}

void RecordingAlbum::deliver(const Pending& report)
{
    if (report.guarded && !report.context)
        return;
    if (report.done)
        report.done(report.error);
}
