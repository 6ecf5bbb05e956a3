#pragma once

#include <QFutureWatcher>
#include <QObject>

#include <optional>

#include "imaging/CameraFrame.h"
#include "imaging/JpegFrame.h"

// A camera's MJPEG frames decoded to grey off the main thread, newest first: a frame offered
// while one decodes takes the place of any frame already waiting, so a slow decode drops frames
// instead of queueing them. Decoded frames come back on the main thread; one that does not
// decode (a real webcam sends frames cut short) is skipped, and the next is taken as usual.
class MjpegFrames : public QObject {
    Q_OBJECT

public:
    explicit MjpegFrames(QObject* parent = nullptr);

    void offer(const JpegFrame& frame);
    // Forgets the waiting frame, and the frame decoding now is never handed over: once the
    // camera stops, no earlier picture arrives. A decode still running finishes on its own
    // copy; deleting this object at any time is safe in the same way.
    void stop();

    bool isBusy() const { return busy; }
    int droppedFrames() const { return dropped; }
    int skippedFrames() const { return skipped; }

signals:
    void frameDecoded(const CameraFrame& frame);

private:
    void start(const JpegFrame& frame);
    void finished();

    QFutureWatcher<CameraFrame> watcher;
    std::optional<JpegFrame> waiting;
    bool busy = false;
    bool current = true; // the running decode was started after the last stop
    int dropped = 0;
    int skipped = 0;
};
