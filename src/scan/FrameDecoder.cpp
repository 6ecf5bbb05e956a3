/*
 * Runs bar-code decodes on a QtConcurrent worker, one at a time, and brings each result back
 * through a single future watcher. Camera frames and still pictures both pass through start(),
 * which sets busy; finished() clears it, then either disarms and reports the symbols, or reports a
 * still without a code and starts the picture that waited.
 */
#include "scan/FrameDecoder.h"

#include "platform/Camera.h"

#include <QtConcurrent>

FrameDecoder::FrameDecoder(QObject* parent) : QObject(parent)
{
    connect(&watcher, &QFutureWatcherBase::finished, this, &FrameDecoder::finished);
}

void FrameDecoder::setCamera(Camera* source)
{
    disconnect(frameConnection);
    camera = source;
    if (source)
        frameConnection = connect(source, &Camera::frameArrived, this, &FrameDecoder::offerFrame);
}

void FrameDecoder::offerFrame(const CameraFrame& frame)
{
    if (!armed || !frame.isValid())
        return;
    if (busy) {
        ++dropped;
        return;
    }
    const ScannerSettings settings = scannerSettings;
    // The copy keeps the frame's pixels alive for the worker.
    start(QtConcurrent::run([frame, settings] { return BarcodeDecoder::decode(frame, settings); }),
          false);
}

void FrameDecoder::decodeImage(const QImage& image)
{
    if (!armed)
        return;
    if (busy) {
        waitingImage = image; // the latest picture wins
        return;
    }
    const ScannerSettings settings = scannerSettings;
    start(QtConcurrent::run([image, settings] { return BarcodeDecoder::decode(image, settings); }),
          true);
}

void FrameDecoder::start(QFuture<QList<Symbol>> future, bool still)
{
    busy = true;
    decodingStill = still;
    watcher.setFuture(future);
}

void FrameDecoder::finished()
{
    busy = false;
    const QList<Symbol> symbols = watcher.result();
    const bool still = decodingStill;
    if (armed && !symbols.isEmpty()) {
        // Disarmed before the emit, so that a slot calling rearm() is not overruled afterwards.
        armed = false;
        waitingImage.reset();
        emit symbolsFound(symbols);
        return;
    }
    if (still) {
        // A slot may delete this object during the emit, so members are touched again only while
        // the guard holds.
        const QPointer<FrameDecoder> alive(this);
        emit imageHasNoCode();
        if (!alive)
            return;
    }
    if (waitingImage) {
        const QImage image = *waitingImage;
        waitingImage.reset();
        decodeImage(image);
    }
}
