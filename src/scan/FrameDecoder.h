#pragma once

#include "scan/BarcodeDecoder.h"

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QPointer>

#include <optional>

class QVideoFrame;
class QVideoSink;

// Feeds camera frames from a video sink to the bar-code decoder, one decode at a time off the
// main thread. Frames that arrive while a decode runs are dropped, so a slow decode never builds
// a backlog. The symbols of the first frame that has any are handed over once, on the main
// thread; after that the decoder stays quiet until it is re-armed.
class FrameDecoder : public QObject {
    Q_OBJECT

public:
    explicit FrameDecoder(QObject* parent = nullptr);

    // Listens to `sink`'s frames (none: stops listening).
    void setVideoSink(QVideoSink* sink);
    // zbar settings for every later decode; zbar's defaults until set.
    void setScannerSettings(const ScannerSettings& settings) { scannerSettings = settings; }
    const ScannerSettings& settings() const { return scannerSettings; }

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
    void offerFrame(const QVideoFrame& frame);
    void start(QFuture<QList<Symbol>> future, bool still);
    void finished();

    QPointer<QVideoSink> sink;
    QMetaObject::Connection frameConnection;
    ScannerSettings scannerSettings;
    QFutureWatcher<QList<Symbol>> watcher;
    std::optional<QImage> waitingImage;
    bool armed = true;
    bool busy = false;
    bool decodingStill = false;
    int dropped = 0;
};
