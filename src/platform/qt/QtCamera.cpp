/*
 * Feeds preview frames and stills from Qt Multimedia into the Camera signals. open() builds the
 * pipeline once and leaves it idle; start() and captureStill() both go through it. Preview frames
 * take one of two ways: MJPEG goes through jpegOf to the decoder, whose results come back as
 * frameArrived, and other formats are wrapped by frameOf and emitted directly. Wrapped frames
 * point into the mapped video buffer, so they carry a shared owner that keeps the mapping alive.
 */
#include "platform/qt/QtCamera.h"

#include <QCamera>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

// Keeps a video frame mapped, since its plane pointers hold only until unmap(). It is held by
// shared pointer, so the last holder to let go ends the mapping.
struct Mapped {
    explicit Mapped(const QVideoFrame& source) : frame(source) {}
    ~Mapped()
    {
        // False when map() failed; there is nothing to undo then.
        if (frame.isMapped())
            frame.unmap();
    }
    QVideoFrame frame;
};

} // namespace

QtCamera::QtCamera(QObject* parent) : Camera(parent), mjpeg(new MjpegFrames(this))
{
    connect(mjpeg, &MjpegFrames::frameDecoded, this, &Camera::frameArrived);
}

QtCamera::~QtCamera()
{
    // Still null if the device was never opened.
    if (camera)
        camera->stop();
}

bool QtCamera::isAvailable() const
{
    return !QMediaDevices::videoInputs().isEmpty();
}

bool QtCamera::open()
{
    // Later calls keep the first pipeline, even if the default input has changed since.
    if (camera)
        return true;
    if (!isAvailable())
        return false;
    camera = new QCamera(QMediaDevices::defaultVideoInput(), this);
    session = new QMediaCaptureSession(this);
    sink = new QVideoSink(this);
    capture = new QImageCapture(this);
    session->setCamera(camera);
    session->setVideoSink(sink);
    session->setImageCapture(capture);
    connect(sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& videoFrame) {
        // Most USB webcams send MJPEG: decoding it here would cost the window a few ms a frame.
        if (videoFrame.pixelFormat() == QVideoFrameFormat::Format_Jpeg) {
            // Compressed frames are offered only while the camera is active.
            if (camera->isActive())
                mjpeg->offer(jpegOf(videoFrame));
            return;
        }
        const CameraFrame frame = frameOf(videoFrame);
        // A frame that could not be mapped is skipped without an error.
        if (frame.isValid())
            emit frameArrived(frame);
    });
    connect(camera, &QCamera::errorOccurred, this,
            [this](QCamera::Error, const QString& message) { emit errorOccurred(message); });
    connect(capture, &QImageCapture::imageCaptured, this,
            [this](int, const QImage& image) { emit stillCaptured(image); });
    connect(
        capture, &QImageCapture::errorOccurred, this,
        [this](int, QImageCapture::Error, const QString& message) { emit stillFailed(message); });
    // A torch setting made before the device was open was only remembered; it is applied now.
    setTorch(torchOn);
    return true;
}

void QtCamera::start()
{
    if (open())
        camera->start();
}

void QtCamera::stop()
{
    mjpeg->stop();
    if (camera)
        camera->stop();
}

bool QtCamera::isActive() const
{
    return camera && camera->isActive();
}

void QtCamera::setTorch(bool on)
{
    // Remembered even when the device has no torch, so torch() tells what was asked for, not what
    // is lit.
    torchOn = on;
    if (camera && camera->isTorchModeSupported(QCamera::TorchOn))
        camera->setTorchMode(on ? QCamera::TorchOn : QCamera::TorchOff);
}

void QtCamera::captureStill()
{
    // A refusal comes from the event loop too, as a capture's answer does.
    auto refuse = [this](const QString& message) {
        QMetaObject::invokeMethod(
            this, [this, message] { emit stillFailed(message); }, Qt::QueuedConnection);
    };
    if (!open())
        return refuse(tr("No camera on this device."));
    // open() does not start the camera, so a still asked for before start() is refused here.
    if (!capture->isReadyForCapture())
        return refuse(tr("The camera is not ready."));
    capture->capture();
}

JpegFrame QtCamera::jpegOf(const QVideoFrame& videoFrame)
{
    if (!videoFrame.isValid() || videoFrame.pixelFormat() != QVideoFrameFormat::Format_Jpeg)
        return {};
    auto mapped = std::make_shared<Mapped>(videoFrame);
    if (!mapped->frame.map(QVideoFrame::ReadOnly) || mapped->frame.planeCount() < 1)
        return {};
    // The mapping travels along as owner; without it the bytes would be unmapped as this function
    // returns.
    return {mapped->frame.bits(0), mapped->frame.mappedBytes(0), mapped};
}

CameraFrame QtCamera::frameOf(const QVideoFrame& videoFrame)
{
    using Format = QVideoFrameFormat;
    CameraFrame frame;
    if (!videoFrame.isValid())
        return frame;
    const Format::PixelFormat format = videoFrame.pixelFormat();
    frame.width = videoFrame.width();
    frame.height = videoFrame.height();
    int planeCount = 1;
    switch (format) {
    case Format::Format_Y8:
        frame.layout = CameraFrame::Layout::Luma;
        break;
    case Format::Format_NV12:
    case Format::Format_NV21:
        frame.layout = CameraFrame::Layout::Luma;
        // Both formats have a luma plane and one plane of chroma pairs; only the order within a
        // pair differs.
        frame.chroma = format == Format::Format_NV12 ? CameraFrame::Chroma::InterleavedUV
                                                     : CameraFrame::Chroma::InterleavedVU;
        planeCount = 2;
        break;
    case Format::Format_YUV420P:
    case Format::Format_YV12:
        frame.layout = CameraFrame::Layout::Luma;
        // The same three planes, but YV12 stores V before U.
        frame.chroma = format == Format::Format_YUV420P ? CameraFrame::Chroma::PlanarUV
                                                        : CameraFrame::Chroma::PlanarVU;
        planeCount = 3;
        break;
    case Format::Format_YUV422P:
        frame.layout = CameraFrame::Layout::Luma;
        frame.chroma = CameraFrame::Chroma::PlanarUV;
        // 4:2:2 halves the chroma across but not down, so it has as many rows as the luma; the
        // 4:2:0 formats above leave this at its default.
        frame.chromaY = 1;
        planeCount = 3;
        break;
    case Format::Format_YUYV:
        frame.layout = CameraFrame::Layout::Yuyv;
        break;
    case Format::Format_UYVY:
        frame.layout = CameraFrame::Layout::Uyvy;
        break;
    case Format::Format_BGRA8888:
    case Format::Format_BGRX8888:
        frame.layout = CameraFrame::Layout::Packed;
        // Byte offsets within a four-byte pixel: blue is first in memory here, and the fourth byte
        // is left out.
        frame.blue = 0, frame.green = 1, frame.red = 2;
        break;
    case Format::Format_RGBA8888:
    case Format::Format_RGBX8888:
        frame.layout = CameraFrame::Layout::Packed;
        frame.red = 0, frame.green = 1, frame.blue = 2;
        break;
    case Format::Format_ARGB8888:
    case Format::Format_ARGB8888_Premultiplied:
    case Format::Format_XRGB8888:
        frame.layout = CameraFrame::Layout::Packed;
        // The alpha or unused byte leads, so the colours begin at offset 1. Premultiplied pixels
        // are described just like plain ones.
        frame.red = 1, frame.green = 2, frame.blue = 3;
        break;
    case Format::Format_ABGR8888:
    case Format::Format_XBGR8888:
        frame.layout = CameraFrame::Layout::Packed;
        frame.blue = 1, frame.green = 2, frame.red = 3;
        break;
    default:
        // Rare formats: Qt decodes them to an image.
        return CameraFrame::fromImage(videoFrame.toImage());
    }

    auto mapped = std::make_shared<Mapped>(videoFrame);
    // Too few planes for the layout gives an empty frame rather than a half-filled one; Mapped
    // then undoes a map() that did succeed.
    if (!mapped->frame.map(QVideoFrame::ReadOnly) || mapped->frame.planeCount() < planeCount)
        return {};
    // Rows may be padded, so each plane carries its own bytes per line rather than relying on the
    // width.
    for (int plane = 0; plane < planeCount; ++plane)
        frame.planes[plane] = {mapped->frame.bits(plane), mapped->frame.bytesPerLine(plane)};
    frame.owner = mapped;
    return frame;
}
