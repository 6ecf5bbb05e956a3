/*
 * Decodes one frame at a time on a pool thread and holds at most one more in reserve. A frame
 * offered meanwhile is parked, and the watcher's signal leads to finished, which starts the parked
 * frame before it hands over the decoded one.
 */
#include "platform/MjpegFrames.h"

#include <QtConcurrent>

MjpegFrames::MjpegFrames(QObject* parent) : QObject(parent)
{
    connect(&watcher, &QFutureWatcherBase::finished, this, &MjpegFrames::finished);
}

void MjpegFrames::offer(const JpegFrame& frame)
{
    if (!frame.isValid()) {
        ++skipped;
        return;
    }
    if (busy) {
        if (waiting)
            ++dropped;
        waiting = frame;
        return;
    }
    start(frame);
}

void MjpegFrames::stop()
{
    if (waiting)
        ++dropped;
    waiting.reset();
    current = false;
}

void MjpegFrames::start(const JpegFrame& frame)
{
    busy = true;
    current = true;
    // The copy keeps the compressed bytes alive for the worker.
    watcher.setFuture(QtConcurrent::run([frame] { return frame.decodeGrey(); }));
}

void MjpegFrames::finished()
{
    busy = false;
    const CameraFrame frame = watcher.result();
    // Read before start sets current again: after a stop and a new offer during one decode, the
    // old picture would otherwise count as wanted.
    const bool wanted = current;
    // The next decode runs while this frame is shown and scanned.
    if (waiting) {
        const JpegFrame next = *waiting;
        waiting.reset();
        start(next);
    }
    if (!wanted)
        return;
    if (!frame.isValid()) {
        ++skipped;
        return;
    }
    emit frameDecoded(frame);
}
