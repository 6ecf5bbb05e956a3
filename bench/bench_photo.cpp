#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>
#include <QRandomGenerator>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <fstream>
#include <string>

#include "hunt/PhotoJob.h"
#include "imaging/PngEncoding.h"
#include "media/PhotoComposite.h"
#include "media/PhotoUpload.h"
#include "platform/PictureFiles.h"
#include "platform/WholeFile.h"
#include "platform/qt/QtAlbum.h"

#include <QElapsedTimer>
#include <malloc.h>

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

struct StepFigures {
    double seconds = 0;
    double peakMiB = 0;
};

template <typename Work> StepFigures measured(Work work)
{
    const double before = statusMiB("VmRSS:");
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    work();
    StepFigures figures;
    figures.seconds = double(timer.nsecsElapsed()) / 1e9;
    figures.peakMiB = statusMiB("VmHWM:") - before;
    return figures;
}

// The whole photo step on a 12 MP photo with the encoder on 4 threads, as on a phone: the
// watermark, one PNG, the challenge picture and the album copy written whole, the upload's JPEG.
// Its anchor, in turns with it: Qt's plain compose-and-write (the watermark, then Qt's default PNG
// writer to a file).
void BM_PhotoStepVsQtWriter(benchmark::State& state)
{
    static QTemporaryDir folder;
    const QImage& taken = photo(4);
    const std::optional<QImage> logo = PhotoComposite::watermarkLogo({}, {});
    QtAlbum album(folder.filePath(QStringLiteral("album")));
    const QString challengePath = folder.filePath(QStringLiteral("7.png"));
    const QString plainPath = folder.filePath(QStringLiteral("plain.png"));
    PngEncoding::setThreadLimit(4);

    const auto step = [&] {
        const PhotoJob::Composed result = PhotoJob::compose(taken, logo);
        bool saved = false;
        QString albumError;
        album.savePng(
            result.composite, result.png,
            [&](const QString& error) {
                albumError = error;
                saved = true;
            },
            nullptr);
        const QString stored = WholeFile::replace(challengePath, result.png);
        const QByteArray body = PhotoUpload::body(PhotoUpload::jpegData(result.composite));
        benchmark::DoNotOptimize(body.data());
        while (!saved)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return stored.isEmpty() && albumError.isEmpty() && !body.isEmpty();
    };
    const auto plain = [&] {
        const QImage composite = PhotoComposite::compose(taken, logo);
        return QImageWriter(plainPath, "png").write(composite);
    };

    StepFigures app, qt, appSum, qtSum;
    int turns = 0;
    bool ok = true;
    for (auto _ : state) {
        // Taking turns, each first every other time.
        const bool appFirst = turns % 2 == 0;
        StepFigures a, q;
        if (appFirst) {
            a = measured([&] { ok = step() && ok; });
            q = measured([&] { ok = plain() && ok; });
        } else {
            q = measured([&] { ok = plain() && ok; });
            a = measured([&] { ok = step() && ok; });
        }
        state.SetIterationTime(a.seconds);
        appSum.seconds += a.seconds;
        qtSum.seconds += q.seconds;
        app.peakMiB = std::max(app.peakMiB, a.peakMiB);
        qt.peakMiB = std::max(qt.peakMiB, q.peakMiB);
        ++turns;
    }
    PngEncoding::setThreadLimit(0);
    for (const QString& name : QDir(album.folder()).entryList(QDir::Files))
        QFile::remove(QDir(album.folder()).filePath(name));
    if (!ok) {
        state.SkipWithError("a photo step failed");
        return;
    }
    state.counters["step_ms"] = appSum.seconds / turns * 1e3;
    state.counters["qt_ms"] = qtSum.seconds / turns * 1e3;
    state.counters["time_ratio"] = appSum.seconds / qtSum.seconds;
    state.counters["step_peak_MiB"] = app.peakMiB;
    state.counters["qt_peak_MiB"] = qt.peakMiB;
    state.counters["peak_ratio"] = app.peakMiB / qt.peakMiB;
}

} // namespace

BENCHMARK(BM_LargestPhotoFromFile)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// Goals: time_ratio <= 0.3, peak_ratio <= 2.
BENCHMARK(BM_PhotoStepVsQtWriter)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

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
    // Large buffers go back to the system when freed, so each turn's peak is its own.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
