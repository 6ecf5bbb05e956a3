#include "scan/FrameDecoder.h"

#include <QVideoFrame>
#include <QVideoSink>
#include <QtConcurrent>

#include <cstring>

namespace {

enum class Layout { LumaPlane, PackedYuyv, PackedUyvy, Rgb, Other };

Layout layoutOf(QVideoFrameFormat::PixelFormat format)
{
    switch (format) {
    case QVideoFrameFormat::Format_Y8:
    case QVideoFrameFormat::Format_NV12:
    case QVideoFrameFormat::Format_NV21:
    case QVideoFrameFormat::Format_YUV420P:
    case QVideoFrameFormat::Format_YUV422P:
    case QVideoFrameFormat::Format_YV12:
    case QVideoFrameFormat::Format_IMC1:
    case QVideoFrameFormat::Format_IMC2:
    case QVideoFrameFormat::Format_IMC3:
    case QVideoFrameFormat::Format_IMC4:
        return Layout::LumaPlane; // the first plane is 8-bit luma, all that zbar wants
    case QVideoFrameFormat::Format_YUYV:
        return Layout::PackedYuyv;
    case QVideoFrameFormat::Format_UYVY:
        return Layout::PackedUyvy;
    default:
        return QVideoFrameFormat::imageFormatFromPixelFormat(format) != QImage::Format_Invalid
                   ? Layout::Rgb
                   : Layout::Other;
    }
}

// Runs on a worker thread, on the CPU only: QVideoFrame::toImage() may reach for the GPU,
// which belongs to the main thread. The frame is a shared copy, so the sink may move on.
QImage greyOf(QVideoFrame frame)
{
    const Layout layout = layoutOf(frame.pixelFormat());
    if (layout == Layout::Other || !frame.map(QVideoFrame::ReadOnly))
        return {};
    const int width = frame.width();
    const int height = frame.height();
    const uchar* bits = frame.bits(0);
    const int stride = frame.bytesPerLine(0);
    QImage grey;
    if (layout == Layout::Rgb) {
        grey = QImage(bits, width, height, stride,
                      QVideoFrameFormat::imageFormatFromPixelFormat(frame.pixelFormat()))
                   .convertToFormat(QImage::Format_Grayscale8);
    } else {
        grey = QImage(width, height, QImage::Format_Grayscale8);
        for (int y = 0; y < height; ++y) {
            const uchar* row = bits + qsizetype(y) * stride;
            uchar* out = grey.scanLine(y);
            if (layout == Layout::LumaPlane) {
                std::memcpy(out, row, size_t(width));
            } else {
                const int first = layout == Layout::PackedYuyv ? 0 : 1;
                for (int x = 0; x < width; ++x)
                    out[x] = row[2 * x + first];
            }
        }
    }
    frame.unmap();
    return grey;
}

} // namespace

FrameDecoder::FrameDecoder(QObject* parent) : QObject(parent)
{
    connect(&watcher, &QFutureWatcherBase::finished, this, &FrameDecoder::finished);
}

void FrameDecoder::setVideoSink(QVideoSink* videoSink)
{
    disconnect(frameConnection);
    sink = videoSink;
    if (videoSink)
        frameConnection =
            connect(videoSink, &QVideoSink::videoFrameChanged, this, &FrameDecoder::offerFrame);
}

void FrameDecoder::offerFrame(const QVideoFrame& frame)
{
    if (!armed || !frame.isValid())
        return;
    if (busy) {
        ++dropped;
        return;
    }
    const ScannerSettings settings = scannerSettings;
    if (layoutOf(frame.pixelFormat()) == Layout::Other) {
        // Compressed and unusual formats: let Qt convert them here, where it may use the GPU.
        const QImage picture = frame.toImage();
        start(QtConcurrent::run(
                  [picture, settings] { return BarcodeDecoder::decode(picture, settings); }),
              false);
        return;
    }
    start(QtConcurrent::run(
              [frame, settings] { return BarcodeDecoder::decode(greyOf(frame), settings); }),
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
        armed = false;
        waitingImage.reset();
        emit symbolsFound(symbols);
        return;
    }
    if (still) {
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
