#pragma once

#include "imaging/CameraFrame.h"
#include "scan/BarcodeDecoder.h"

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QPointer>

#include <optional>

class Camera;

// Feeds camera frames to the bar-code decoder, one decode at a time off the main thread.
// Frames that arrive while a decode runs are dropped, so a slow decode never builds a backlog.
// The symbols of the first frame that has any are handed over once, on the main thread; after
// that the decoder stays quiet until it is re-armed.
class FrameDecoder : public QObject {
    Q_OBJECT

public:
    explicit FrameDecoder(QObject* parent = nullptr);

    // Listens to `camera`'s preview frames (none: stops listening).
    void setCamera(Camera* camera);
    // Scanner settings for every later decode; the defaults until set.
    void setScannerSettings(const ScannerSettings& settings) { scannerSettings = settings; }
    const ScannerSettings& settings() const { return scannerSettings; }

    // One preview frame; dropped while a decode runs.
    void offerFrame(const CameraFrame& frame);
    // Decodes one still picture (an opened or dropped file) the same way. It waits for a running
    // decode instead of being dropped, and says when it holds no code.
    void decodeImage(const QImage& image);

    // Hands over the next frame with symbols again.
    void rearm() { armed = true; }
    bool isArmed() const { return armed; }
    bool isBusy() const { return busy; }
    int droppedFrames() const { return dropped; }

signals:
    // The symbols of one frame or picture, first symbol first; at most once per arming.
    void symbolsFound(const QList<Symbol>& symbols);
    // A still picture held no code (camera frames without a code pass silently).
    void imageHasNoCode();

private:
    void start(QFuture<QList<Symbol>> future, bool still);
    void finished();

    QPointer<Camera> camera;
    QMetaObject::Connection frameConnection;
    ScannerSettings scannerSettings;
    QFutureWatcher<QList<Symbol>> watcher;
    std::optional<QImage> waitingImage;
    bool armed = true;
    bool busy = false;
    bool decodingStill = false;
    int dropped = 0;
};
