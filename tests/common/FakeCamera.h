#pragma once

#include <QImage>
#include <QList>

#include "imaging/JpegFrame.h"
#include "platform/Camera.h"
#include "platform/MjpegFrames.h"

// A camera for tests, fed with real pictures: frames go to whoever listens while the camera is
// started, stills are handed out in order. It has no camera until a test says it does.
class FakeCamera : public Camera {
    Q_OBJECT

public:
    FakeCamera();

    bool available = false;
    int starts = 0;
    QList<QImage> stills; // the next captures, first first; none left: the capture fails

    bool isAvailable() const override { return available; }
    void start() override;
    void stop() override;
    bool isActive() const override { return active; }
    void setTorch(bool on) override { torchOn = on; }
    bool torch() const override { return torchOn; }
    // Answers on the next turn of the event loop, as a real capture does.
    void captureStill() override;

    // One preview frame; false (and nothing sent) while the camera is stopped.
    bool feedFrame(const CameraFrame& frame);
    bool feedFrame(const QImage& image) { return feedFrame(CameraFrame::fromImage(image)); }
    // One compressed frame, decoded as the device's camera decodes MJPEG: its grey picture
    // follows from the event loop, or nothing when it does not decode.
    bool feedJpeg(const QByteArray& jpeg);
    MjpegFrames& mjpegFrames() { return mjpeg; }
    void fail(const QString& message) { emit errorOccurred(message); }

private:
    bool active = false;
    bool torchOn = false;
    MjpegFrames mjpeg;
};
