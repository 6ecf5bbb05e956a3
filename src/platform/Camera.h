#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include "imaging/CameraFrame.h"

// The device's camera as screens use it: a live preview, still pictures and the torch. One
// camera serves every screen; a screen connects to it with itself as the context, so a closed
// screen stops hearing from it. Frames and stills arrive on the main thread.
class Camera : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether the device has a camera at all. Without one, screens offer a picture file instead.
    virtual bool isAvailable() const = 0;

    // Starts and stops the preview frames; the camera is only powered while started.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

    // The torch is kept as asked even while the camera is stopped or has no light.
    virtual void setTorch(bool on) = 0;
    virtual bool torch() const = 0;

    // Takes one full-resolution picture: stillCaptured or stillFailed follows, from the event
    // loop.
    virtual void captureStill() = 0;

signals:
    void frameArrived(const CameraFrame& frame);
    void stillCaptured(const QImage& image);
    void stillFailed(const QString& message);
    // The camera stopped working (unplugged, taken by another program).
    void errorOccurred(const QString& message);
};
