#include <benchmark/benchmark.h>

#include <QPainter>

#include "common/CodeImages.h"
#include "scan/BarcodeDecoder.h"

// A camera-sized picture with a Quest Code somewhere in it, or with none: the frame decoder
// drops frames for as long as one of these takes.
static QImage cameraFrame(int width, int height, bool withCode)
{
    QImage frame = CodeImages::noCode(width, height).convertToFormat(QImage::Format_Grayscale8);
    if (withCode) {
        QPainter painter(&frame);
        painter.drawImage(width / 3, height / 4,
                          CodeImages::qrCode(QStringLiteral("73746172747c317c3330"), 4));
    }
    return frame;
}

static void BM_decodeFrame(benchmark::State& state)
{
    const QImage frame = cameraFrame(int(state.range(0)), int(state.range(1)), state.range(2));
    for (auto _ : state)
        benchmark::DoNotOptimize(BarcodeDecoder::decode(frame));
}
BENCHMARK(BM_decodeFrame)
    ->Args({640, 480, 1})
    ->Args({640, 480, 0})
    ->Args({1280, 720, 1})
    ->Args({1280, 720, 0})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
