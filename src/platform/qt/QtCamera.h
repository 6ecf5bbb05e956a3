#pragma once

#include "imaging/JpegFrame.h"
#include "platform/Camera.h"
#include "platform/MjpegFrames.h"

class QCamera;
class QImageCapture;
class QMediaCaptureSession;
class QVideoFrame;
class QVideoSink;

// The camera on Qt Multimedia: the default video input through a capture session into a video
// sink (preview) and an image capture (stills). The device is opened on the first start.
class QtCamera : public Camera {
    Q_OBJECT

public:
    explicit QtCamera(QObject* parent = nullptr);
    ~QtCamera() override;

    bool isAvailable() const override;
    void start() override;
    void stop() override;
    bool isActive() const override;
    void setTorch(bool on) override;
    bool torch() const override { return torchOn; }
    void captureStill() override;

    // A frame over `videoFrame`'s mapped planes; formats the reader cannot use directly are
    // converted by Qt (here, on the thread that may own the GPU). Invalid when it cannot map.
    // MJPEG frames do not come this way: they go to the grey decoder's worker.
    static CameraFrame frameOf(const QVideoFrame& videoFrame);
    // The compressed bytes of an MJPEG frame, mapped, not copied; invalid for any other format
    // or when it cannot map.
    static JpegFrame jpegOf(const QVideoFrame& videoFrame);

private:
    bool open();

    QCamera* camera = nullptr;
    QMediaCaptureSession* session = nullptr;
    QVideoSink* sink = nullptr;
    QImageCapture* capture = nullptr;
    MjpegFrames* mjpeg = nullptr;
    bool torchOn = false;
};
