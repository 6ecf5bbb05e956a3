#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>
#include <QRandomGenerator>

#include <cmath>

#include "media/PhotoComposite.h"
#include "platform/PngEncoding.h"

namespace {

// A camera-sized picture like a phone photo: broad shading with fine detail and a little sensor
// noise (`noise` levels either way), so neither encoder gets an easy ride.
QImage cameraPhoto(int noise)
{
    QImage image(3264, 2448, QImage::Format_RGB32);
    QRandomGenerator random(2448);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double fy = double(y) / image.height();
        for (int x = 0; x < image.width(); ++x) {
            const double fx = double(x) / image.width();
            const int n = noise ? int(random.bounded(2 * noise + 1)) - noise : 0;
            const int r = int(120 + 80 * std::sin(fx * 5 + fy * 2) + 30 * std::sin(fx * 40)) + n;
            const int g = int(110 + 70 * std::cos(fy * 4 - fx) + 20 * std::sin(fy * 90)) + n;
            const int b = int(100 + 60 * std::sin((fx + fy) * 7)) + n;
            line[x] = qRgb(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255));
        }
    }
    return image;
}

const QImage& photo(int noise)
{
    static const QImage noisy = cameraPhoto(4);
    static const QImage smooth = cameraPhoto(0);
    return noise ? noisy : smooth;
}

QByteArray qtDefaultPng(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return png;
}

// Composition and PNG file of the challenge picture, as the photo screen makes them.
template <bool appEncoder> void composeAndEncode(benchmark::State& state)
{
    const QImage& taken = photo(int(state.range(0)));
    const QImage logo(PhotoComposite::defaultWatermark);
    qint64 bytes = 0;
    for (auto _ : state) {
        const QImage composite = PhotoComposite::compose(taken, logo);
        const QByteArray png =
            appEncoder ? PngEncoding::pngRepresentation(composite) : qtDefaultPng(composite);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["png_bytes"] = double(bytes);
}

void BM_ComposeAndPng_QtDefault(benchmark::State& state)
{
    composeAndEncode<false>(state);
}
void BM_ComposeAndPng_App(benchmark::State& state)
{
    composeAndEncode<true>(state);
}

} // namespace

// Argument: sensor noise (4: a typical photo, 0: a smooth one).
// Wall time: the app's encoder spreads over the cores, and the player waits for all of it.
BENCHMARK(BM_ComposeAndPng_QtDefault)
    ->Arg(4)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->UseRealTime();
BENCHMARK(BM_ComposeAndPng_App)
    ->Arg(4)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->UseRealTime();

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
