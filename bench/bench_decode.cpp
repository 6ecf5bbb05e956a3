#include <benchmark/benchmark.h>

#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "RawDecoders.h"
#include "common/CodeImages.h"
#include "common/HardFrames.h"
#include "scan/BarcodeDecoder.h"

// The app's decoder against raw zxing-cpp and raw zbar on the same grey frames, each run taking
// turns so a busy machine slows all three alike: "vs_zxing" is the ratio of the medians (goal:
// at most 1.1). hard_frames counts the hard frames each reads.

using Clock = std::chrono::steady_clock;

namespace {

// A camera-sized picture with a Quest Code somewhere in it, or with none: the frame decoder
// drops frames for as long as one of these takes.
QImage cameraFrame(int width, int height, bool withCode)
{
    QImage frame = CodeImages::noCode(width, height).convertToFormat(QImage::Format_Grayscale8);
    if (withCode) {
        QPainter painter(&frame);
        painter.drawImage(width / 3, height / 4,
                          CodeImages::qrCode(QStringLiteral("73746172747c317c3330"), 4));
    }
    return frame;
}

double median(std::vector<double> runs)
{
    std::nth_element(runs.begin(), runs.begin() + runs.size() / 2, runs.end());
    return runs[runs.size() / 2];
}

template <typename Decode> double seconds(Decode decode)
{
    const auto start = Clock::now();
    benchmark::DoNotOptimize(decode());
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void decodeFrame(benchmark::State& state)
{
    const QImage frame = cameraFrame(int(state.range(0)), int(state.range(1)), state.range(2));
    const uchar* grey = frame.constBits(); // the widths here leave no row padding
    std::vector<double> ours, zxing, zbar;
    for (auto _ : state) {
        zxing.push_back(
            seconds([&] { return RawDecoders::zxing(grey, frame.width(), frame.height()); }));
        zbar.push_back(
            seconds([&] { return RawDecoders::zbar(grey, frame.width(), frame.height()); }));
        ours.push_back(seconds([&] { return BarcodeDecoder::decode(frame); }));
        state.SetIterationTime(ours.back());
    }
    state.counters["ms"] = median(ours) * 1e3;
    state.counters["zxing_ms"] = median(zxing) * 1e3;
    state.counters["zbar_ms"] = median(zbar) * 1e3;
    state.counters["vs_zxing"] = median(ours) / median(zxing);
    state.counters["vs_zbar"] = median(ours) / median(zbar);
}

// Whether `texts` hold the frame's code and nothing else; a wrong text counts as a wrong read.
struct Reads {
    int read = 0;
    int wrong = 0;
    void add(const std::vector<std::string>& texts)
    {
        const std::string expected = HardFrames::text().toStdString();
        read += std::count(texts.begin(), texts.end(), expected) > 0;
        wrong += int(std::count_if(texts.begin(), texts.end(),
                                   [&](const std::string& text) { return text != expected; }));
    }
};

// One pass over the hard frames, with a line per frame saying which decoder read it.
void hardFrames(benchmark::State& state)
{
    const QList<HardFrames::Frame> frames = HardFrames::all();
    Reads ours, zxing, zbar;
    for (auto _ : state) {
        ours = zxing = zbar = {};
        for (const HardFrames::Frame& frame : frames) {
            const int width = frame.image.width(), height = frame.image.height();
            std::vector<std::string> app;
            for (const Symbol& symbol : BarcodeDecoder::decode(frame.image))
                app.push_back(symbol.data.toStdString());
            const auto raw = RawDecoders::zxing(frame.image.constBits(), width, height);
            const auto old = RawDecoders::zbar(frame.image.constBits(), width, height);
            if (state.iterations() == 0)
                std::fprintf(stderr, "%-36s app %d  zxing-cpp %d  zbar %d\n",
                             qPrintable(frame.name), int(!app.empty()), int(!raw.empty()),
                             int(!old.empty()));
            ours.add(app);
            zxing.add(raw);
            zbar.add(old);
        }
    }
    state.counters["frames"] = double(frames.size());
    state.counters["app_reads"] = ours.read;
    state.counters["zxing_reads"] = zxing.read;
    state.counters["zbar_reads"] = zbar.read;
    state.counters["wrong_reads"] = ours.wrong + zxing.wrong + zbar.wrong;
}

} // namespace

BENCHMARK(decodeFrame)
    ->Args({640, 480, 1})
    ->Args({640, 480, 0})
    ->Args({1280, 720, 1})
    ->Args({1280, 720, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(hardFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
