/*
 * Plays a camera by passing on what the test hands in: raw frames straight away, JPEG ones by way
 * of the MJPEG decoder, stills from a queue.
 */
#include "common/FakeCamera.h"

#include <QTimer>

FakeCamera::FakeCamera()
{
    connect(&mjpeg, &MjpegFrames::frameDecoded, this, &Camera::frameArrived);
}

void FakeCamera::start()
{
    if (!available)
        return;
    active = true;
    ++starts;
}

void FakeCamera::stop()
{
    active = false;
    mjpeg.stop();
}

void FakeCamera::captureStill()
{
    // `available` and `stills` are read when the timer fires, so a test may still change them
    // after the call.
    QTimer::singleShot(0, this, [this] {
        if (!available || stills.isEmpty()) {
            emit stillFailed(QStringLiteral("No camera on this device."));
            return;
        }
        emit stillCaptured(stills.takeFirst());
    });
}

bool FakeCamera::feedFrame(const CameraFrame& frame)
{
    if (!active)
        return false;
    emit frameArrived(frame);
    return true;
}

bool FakeCamera::feedJpeg(const QByteArray& jpeg)
{
    if (!active)
        return false;
    mjpeg.offer(JpegFrame::fromBytes(jpeg));
    return true;
}
