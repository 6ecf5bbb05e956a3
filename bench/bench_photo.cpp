#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>
#include <QRandomGenerator>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <fstream>
#include <string>

#include "imaging/PngEncoding.h"
#include "media/PhotoComposite.h"
#include "media/PhotoJob.h"
#include "platform/PictureFiles.h"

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

// Resident memory of this process, and its peak since the last reset, in MiB (Linux).
double statusMiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(std::string(field).size())) / 1024.0;
    return 0;
}
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The largest photo taken: a 64 MP JPEG file (9248 x 6936) read, watermarked and encoded as the
// challenge picture, as a picked photo goes. Counts the peak of resident memory it adds.
void BM_LargestPhotoFromFile(benchmark::State& state)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("photo64.jpg"));
    if (!QFile::exists(path)) {
        QImage big(9248, 6936, QImage::Format_RGB32);
        const QImage& tile = photo(4);
        for (int y = 0; y < big.height(); ++y) {
            const auto* from = reinterpret_cast<const QRgb*>(tile.constScanLine(y % tile.height()));
            auto* to = reinterpret_cast<QRgb*>(big.scanLine(y));
            for (int x = 0; x < big.width(); ++x)
                to[x] = from[x % tile.width()];
        }
        QImageWriter writer(path, "jpeg");
        writer.setQuality(90);
        if (!writer.write(big)) {
            state.SkipWithError("cannot write the test photo");
            return;
        }
    }
    const std::optional<QImage> logo = PhotoComposite::watermarkLogo({}, {});
    double peak = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        const double before = statusMiB("VmRSS:");
        resetPeak();
        {
            const PictureFiles::Picture picture = PictureFiles::load(path);
            if (picture.image.isNull()) {
                state.SkipWithError(qPrintable(picture.error));
                return;
            }
            const PhotoJob::Composed result = PhotoJob::compose(picture.image, logo);
            bytes = result.png.size();
            benchmark::DoNotOptimize(result.png.data());
        }
        peak = std::max(peak, statusMiB("VmHWM:") - before);
    }
    state.counters["peak_MiB"] = peak;
    state.counters["pixel_MiB"] = 9248.0 * 6936 * 4 / (1024 * 1024);
    state.counters["png_bytes"] = double(bytes);
}

} // namespace

BENCHMARK(BM_LargestPhotoFromFile)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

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
