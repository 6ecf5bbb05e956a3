#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace {

// One program run to its end: the time from spawn to its first line on stdout (each program
// writes it once its first frame is painted), to its exit, and its peak resident memory.
struct Run {
    double firstFrame = 0;
    double exited = 0;
    double peakMiB = 0;
    bool ok = false;
};

// With `output`, everything the program writes on stdout is kept there.
Run runProgram(const std::vector<std::string>& arguments, const char* extraVariable = nullptr,
               std::string* output = nullptr)
{
    // The same display for both: offscreen unless the caller chose one.
    std::vector<std::string> variables;
    if (!std::getenv("QT_QPA_PLATFORM"))
        variables.emplace_back("QT_QPA_PLATFORM=offscreen");
    variables.emplace_back("QT_LOGGING_RULES=*.debug=false");
    if (extraVariable)
        variables.emplace_back(extraVariable);
    ChildRun child = runChild(arguments, variables);
    if (output)
        *output = std::move(child.output);
    return {child.firstLine, child.exited, child.peakMiB, child.sawLine && child.succeeded};
}

// The shared libraries a program loads, as the dynamic loader lists them for ldd.
std::vector<std::string> loadedLibraries(const std::string& program)
{
    std::string listing;
    runProgram({program}, "LD_TRACE_LOADED_OBJECTS=1", &listing);
    std::vector<std::string> names;
    size_t at = 0;
    while (at < listing.size()) {
        size_t end = listing.find('\n', at);
        if (end == std::string::npos)
            end = listing.size();
        const std::string line = listing.substr(at, end - at);
        at = end + 1;
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos)
            continue;
        names.push_back(line.substr(first, line.find(' ', first) - first));
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct Series {
    const char* name;
    std::vector<std::string> command;
    // The goals of the app's ratios to this one, where it is a yardstick with goals.
    double frameGoal = 0;
    double peakGoal = 0;
    std::vector<Run> runs;

    std::vector<double> values(double Run::*field) const
    {
        std::vector<double> list;
        for (const Run& run : runs)
            list.push_back(run.*field);
        return list;
    }
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double median(const Series& series, double Run::*field)
{
    return median(series.values(field));
}

std::vector<Series> measured;

void printRatios()
{
    if (measured.size() < 2 || measured[0].runs.empty())
        return;
    std::printf("\nstart-up, %zu runs each, interleaved: median (lowest-highest)\n",
                measured[0].runs.size());
    for (const Series& series : measured) {
        auto range = [&](double Run::*field, double scale) {
            const std::vector<double> list = series.values(field);
            char text[64];
            std::snprintf(text, sizeof text, "%.1f (%.1f-%.1f)", median(list) * scale,
                          *std::min_element(list.begin(), list.end()) * scale,
                          *std::max_element(list.begin(), list.end()) * scale);
            return std::string(text);
        };
        std::printf("  %-30s first frame %s ms, exit %s ms, peak memory %s MiB\n", series.name,
                    range(&Run::firstFrame, 1e3).c_str(), range(&Run::exited, 1e3).c_str(),
                    range(&Run::peakMiB, 1).c_str());
    }
    const Series& app = measured[0];
    for (size_t i = 1; i < measured.size(); ++i) {
        const Series& anchor = measured[i];
        std::printf("  ratios to the %s: first frame %.2f", anchor.name,
                    median(app, &Run::firstFrame) / median(anchor, &Run::firstFrame));
        if (anchor.frameGoal > 0)
            std::printf(" (goal <= %.2f)", anchor.frameGoal);
        std::printf(", peak memory %.2f",
                    median(app, &Run::peakMiB) / median(anchor, &Run::peakMiB));
        if (anchor.peakGoal > 0)
            std::printf(" (goal <= %.2f)", anchor.peakGoal);
        std::printf("\n");
    }
    std::printf("\n");
}

} // namespace

// The app from launch to the first paint of its first screen (`--self-test` says so on stdout
// then), and the yardstick windows from launch to their first paint, taking turns so that a busy
// machine slows them alike. The time shown is the app's to its first frame; the medians of all of
// them and their ratios follow the table.
static void BM_startupToFirstFrame(benchmark::State& state)
{
    QTemporaryDir home;
    const std::string folder = home.path().toStdString();
    measured = {
        {"larkway --self-test",
         {LARKWAY_APP, "--self-test", "--documents", folder + "/Documents", "--preferences",
          folder + "/preferences.ini"},
         0,
         0,
         {}},
        // The floor: what any window that shows text costs with the app's libraries loaded.
        {"label window, app's libraries", {LARKWAY_LINKED_WINDOW, "--text"}, 1.15, 1.2, {}},
        {"bare Qt Widgets window", {LARKWAY_BARE_WINDOW}, 1.5, 2.0, {}},
        {"bare window, one line of text", {LARKWAY_BARE_WINDOW, "--text"}, 0, 0, {}},
    };
    if (loadedLibraries(LARKWAY_APP) != loadedLibraries(LARKWAY_LINKED_WINDOW)) {
        state.SkipWithError("the label window does not load the app's shared libraries");
        return;
    }
    // Once each first, so that all find the file caches warm and the app its database made.
    for (const Series& series : measured)
        if (!runProgram(series.command).ok) {
            state.SkipWithError("a start-up run failed");
            return;
        }
    bool ok = true;
    size_t turn = 0;
    for (auto _ : state) {
        for (size_t step = 0; step < measured.size(); ++step) {
            Series& series = measured[(turn + step) % measured.size()];
            series.runs.push_back(runProgram(series.command));
            ok = ok && series.runs.back().ok;
        }
        ++turn;
        state.SetIterationTime(measured[0].runs.back().firstFrame);
    }
    if (!ok)
        state.SkipWithError("a start-up run failed");
    const Series& app = measured[0];
    const Series& floor = measured[1];
    state.counters["floor_ms"] = median(floor, &Run::firstFrame) * 1e3;
    state.counters["frame_ratio"] =
        median(app, &Run::firstFrame) / median(floor, &Run::firstFrame);
    state.counters["peak_MiB"] = median(app, &Run::peakMiB);
    state.counters["floor_peak_MiB"] = median(floor, &Run::peakMiB);
    state.counters["peak_ratio"] = median(app, &Run::peakMiB) / median(floor, &Run::peakMiB);
}
BENCHMARK(BM_startupToFirstFrame)->Iterations(31)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    printRatios();
    benchmark::Shutdown();
    return 0;
}
