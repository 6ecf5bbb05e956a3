#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QVideoFrame>

#include <algorithm>
#include <chrono>
#include <vector>

#include "BenchMain.h"
#include "RawDecoders.h"
#include "common/CodeImages.h"
#include "imaging/JpegFrame.h"
#include "platform/qt/QtCamera.h"
#include "scan/BarcodeDecoder.h"

// Camera frames of every layout against raw zxing-cpp and raw zbar reading the same 1280 x 720
// picture from a packed grey buffer: the "vs_raw" counter is the ratio to zxing-cpp (goal: at
// most 1.1), "vs_zbar" to zbar. MJPEG frames are decoded to their YUV planes on a worker; their
// row counts that decode in, and prints the medians.

using Clock = std::chrono::steady_clock;
using CodeImages::FrameFormat;

namespace {

constexpr int width = 1280;
constexpr int height = 720;

const QImage& picture()
{
    static const QImage image = [] {
        QImage frame = CodeImages::noCode(width, height).convertToFormat(QImage::Format_RGB32);
        QPainter painter(&frame);
        painter.drawImage(width / 3, height / 4,
                          CodeImages::qrCode(QStringLiteral("73746172747c317c3330"), 4));
        return frame;
    }();
    return image;
}

size_t rawScan(const std::vector<uchar>& grey)
{
    return RawDecoders::zxing(grey.data(), width, height).size();
}

size_t rawZbarScan(const std::vector<uchar>& grey)
{
    return RawDecoders::zbar(grey.data(), width, height).size();
}

const std::vector<uchar>& greyBuffer()
{
    static const std::vector<uchar> grey = [] {
        std::vector<uchar> bytes(size_t(width) * height);
        CameraFrame::fromImage(picture()).lumaInto(bytes.data());
        return bytes;
    }();
    return grey;
}

const char* nameOf(FrameFormat format)
{
    switch (format) {
    case FrameFormat::Bgra:
        return "bgra";
    case FrameFormat::Rgbx:
        return "rgbx";
    case FrameFormat::Rgb24:
        return "rgb24";
    case FrameFormat::Grey:
        return "grey";
    case FrameFormat::Nv12:
        return "nv12";
    case FrameFormat::Yuyv:
        return "yuyv";
    case FrameFormat::Uyvy:
        return "uyvy";
    }
    return "?";
}

void rawZxing(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(rawScan(greyBuffer()));
}

void rawZbar(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(rawZbarScan(greyBuffer()));
}

double median(std::vector<double> runs)
{
    std::nth_element(runs.begin(), runs.begin() + runs.size() / 2, runs.end());
    return runs[runs.size() / 2];
}

// The decoder's whole path for one frame (the luma read where it lies, or made once for RGB,
// then zxing-cpp), each run beside raw zxing-cpp and raw zbar runs on the same picture, so a busy
// machine slows all alike.
void decodeFrame(benchmark::State& state, FrameFormat format)
{
    const CameraFrame frame = CodeImages::cameraFrame(picture(), format);
    std::vector<double> ours, raw, zbar;
    for (auto _ : state) {
        auto start = Clock::now();
        benchmark::DoNotOptimize(rawScan(greyBuffer()));
        raw.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        start = Clock::now();
        benchmark::DoNotOptimize(rawZbarScan(greyBuffer()));
        zbar.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        start = Clock::now();
        const QList<Symbol> symbols = BarcodeDecoder::decode(frame, BarcodeDecoder::appSettings());
        ours.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        state.SetIterationTime(ours.back());
        if (symbols.size() != 1)
            state.SkipWithError("no code read");
    }
    state.counters["ms"] = median(ours) * 1e3;
    state.counters["raw_ms"] = median(raw) * 1e3;
    state.counters["zbar_ms"] = median(zbar) * 1e3;
    state.counters["vs_raw"] = median(ours) / median(raw);
    state.counters["vs_zbar"] = median(ours) / median(zbar);
}

// What the scanner does on the main thread for each preview frame: the camera's frame mapped
// into a CameraFrame, sampled to the 320 x 568 preview (and at 2x for high-DPI screens), and
// made a pixmap. Goal: under 2 ms.
void previewFrame(benchmark::State& state, QVideoFrameFormat::PixelFormat format)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    QVideoFrame video(QVideoFrameFormat(QSize(width, height), format));
    video.map(QVideoFrame::WriteOnly);
    for (int plane = 0; plane < video.planeCount(); ++plane)
        std::memset(video.bits(plane), 128, size_t(video.mappedBytes(plane)));
    video.unmap();
    for (auto _ : state) {
        const CameraFrame frame = QtCamera::frameOf(video);
        const QPixmap pixmap = QPixmap::fromImage(frame.preview(size));
        benchmark::DoNotOptimize(pixmap.cacheKey());
    }
}

// The picture as a webcam's MJPEG frame: 4:2:2, quality 85.
const QByteArray& mjpeg()
{
    static const QByteArray bytes = CodeImages::jpeg(picture(), CodeImages::JpegKind::Turbo422);
    return bytes;
}

// An MJPEG frame's whole way to the symbols: the YUV decode (the camera's worker), then the
// decoder (the scanner's), each run beside raw zxing-cpp on the same picture as the camera sent
// it (the frame's luma, compression and all, in a packed buffer: "vs_raw"), on the picture before
// it was compressed ("vs_source"; the compression alone changes the work a little), and beside
// raw zbar on the frame's luma ("vs_zbar").
void decodeMjpeg(benchmark::State& state)
{
    const JpegFrame jpeg = JpegFrame::fromBytes(mjpeg());
    std::vector<uchar> sent(size_t(width) * height);
    jpeg.decode().lumaInto(sent.data());
    std::vector<double> ours, raw, source, zbar;
    for (auto _ : state) {
        auto start = Clock::now();
        benchmark::DoNotOptimize(rawScan(sent));
        raw.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        start = Clock::now();
        benchmark::DoNotOptimize(rawZbarScan(sent));
        zbar.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        start = Clock::now();
        benchmark::DoNotOptimize(rawScan(greyBuffer()));
        source.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        start = Clock::now();
        const CameraFrame frame = jpeg.decode();
        const QList<Symbol> symbols = BarcodeDecoder::decode(frame, BarcodeDecoder::appSettings());
        ours.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        if (symbols.size() != 1)
            state.SkipWithError("no code read");
    }
    state.counters["ms"] = median(ours) * 1e3;
    state.counters["raw_ms"] = median(raw) * 1e3;
    state.counters["vs_raw"] = median(ours) / median(raw);
    state.counters["vs_source"] = median(ours) / median(source);
    state.counters["zbar_ms"] = median(zbar) * 1e3;
    state.counters["vs_zbar"] = median(ours) / median(zbar);
    state.SetLabel(std::to_string(mjpeg().size() / 1024) + " KiB a frame");
}

// The YUV decode alone, off the main thread.
void mjpegDecode(benchmark::State& state)
{
    const JpegFrame jpeg = JpegFrame::fromBytes(mjpeg());
    for (auto _ : state)
        benchmark::DoNotOptimize(jpeg.decode().planes[0].bits);
}

// An MJPEG frame as the camera's sink hands it over: the compressed bytes in a bigger buffer.
QVideoFrame mjpegVideoFrame()
{
    QVideoFrame video(QVideoFrameFormat(QSize(width, height), QVideoFrameFormat::Format_Jpeg));
    video.map(QVideoFrame::WriteOnly);
    std::memset(video.bits(0), 0, size_t(video.mappedBytes(0)));
    std::memcpy(video.bits(0), mjpeg().constData(), size_t(mjpeg().size()));
    video.unmap();
    return video;
}

// What the main thread does for an MJPEG preview frame: the YUV planes from the worker sampled
// to the preview and made a pixmap. "qt" is the earlier way: Qt's JPEG decode to RGB on the main
// thread, as QVideoFrame::toImage does it (which keeps its image, so it is not called here
// twice on one frame), before the same sampling.
void previewMjpeg(benchmark::State& state, bool qt)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    const QVideoFrame video = mjpegVideoFrame();
    const CameraFrame decoded = QtCamera::jpegOf(video).decode();
    for (auto _ : state) {
        const CameraFrame frame =
            qt ? CameraFrame::fromImage(QImage::fromData(mjpeg(), "JPG")) : decoded;
        const QPixmap pixmap = QPixmap::fromImage(frame.preview(size));
        benchmark::DoNotOptimize(pixmap.cacheKey());
    }
}

void lumaOnly(benchmark::State& state, FrameFormat format)
{
    const CameraFrame frame = CodeImages::cameraFrame(picture(), format);
    std::vector<uchar> out(size_t(width) * height);
    for (auto _ : state) {
        frame.lumaInto(out.data());
        benchmark::DoNotOptimize(out.data());
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // pixmaps need a GUI application
    benchmark::RegisterBenchmark("raw_zxing_grey_1280x720", rawZxing)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("raw_zbar_grey_1280x720", rawZbar)->Unit(benchmark::kMillisecond);
    for (FrameFormat format :
         {FrameFormat::Grey, FrameFormat::Nv12, FrameFormat::Yuyv, FrameFormat::Uyvy,
          FrameFormat::Bgra, FrameFormat::Rgbx, FrameFormat::Rgb24}) {
        benchmark::RegisterBenchmark((std::string("decode_") + nameOf(format)).c_str(), decodeFrame,
                                     format)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("luma_pass_") + nameOf(format)).c_str(), lumaOnly,
                                     format)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("decode_mjpeg", decodeMjpeg)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("mjpeg_decode_pass", mjpegDecode)->Unit(benchmark::kMicrosecond);
    using Pixel = QVideoFrameFormat;
    benchmark::RegisterBenchmark("preview_main_thread_nv12", previewFrame, Pixel::Format_NV12)
        ->Args({320, 568})
        ->Args({640, 1136})
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("preview_main_thread_yuyv", previewFrame, Pixel::Format_YUYV)
        ->Args({320, 568})
        ->Args({640, 1136})
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("preview_main_thread_bgra", previewFrame, Pixel::Format_BGRA8888)
        ->Args({320, 568})
        ->Args({640, 1136})
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("preview_main_thread_mjpeg", previewMjpeg, false)
        ->Args({320, 568})
        ->Args({640, 1136})
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("preview_main_thread_mjpeg_qt", previewMjpeg, true)
        ->Args({320, 568})
        ->Args({640, 1136})
        ->Unit(benchmark::kMicrosecond);
    return runBenchmarks(argc, argv);
}
