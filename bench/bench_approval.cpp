/*
 * Times the approval gesture on a points screen full of photo rows and measures the memory the
 * opened screen takes, with the photos saved and without. The program plays two parts: run plainly
 * it is the benchmark, and run with --open it performs a single opening and exits. The benchmark
 * starts its own executable once for each opening and reads three numbers back from the child's
 * stdout, so the order of the prints in the child and of the parse in the parent must stay the
 * same. It then reports medians over the openings of each kind.
 */
#include <benchmark/benchmark.h>

#include "BenchMain.h"
#include "ChildProcess.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/LWAppDelegate.h"
#include "common/ScreenDrivers.h"
#include "common/TestDevice.h"
#include "hunt/Hunt.h"
#include "scoring/ApprovalScreen.h"
#include "scoring/PointsScreen.h"
#include "screens/AppScreens.h"
#include "store/QuestStore.h"
#include "ui/AppFonts.h"
#include "ui/NavigationController.h"
#include "ui/TabBarController.h"

namespace {

// A 12 MP photo as a phone takes it: a gradient under sensor noise, so it compresses like one.
void writePhoto(const QString& path)
{
    QImage photo(3264, 2448, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient gradient(0, 0, photo.width(), photo.height());
    gradient.setColorAt(0, QColor(0x2f, 0x5d, 0x3a));
    gradient.setColorAt(1, QColor(0xe8, 0xd0, 0x80));
    painter.fillRect(photo.rect(), gradient);
    // Ended before the loop below writes to the pixels directly, so nothing is painting on the
    // image meanwhile.
    painter.end();
    // The fixed seed gives the same noise, and so the same picture, on every run. The mask keeps
    // the low four bits of each colour channel, so a channel changes by at most 15.
    QRandomGenerator noise(7);
    for (int y = 0; y < photo.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x)
            line[x] ^= noise.generate() & 0x0f0f0f;
    }
    photo.save(path, "PNG");
}

// A high-water mark that never falls, so the difference of two calls is zero or more. Linux gives
// ru_maxrss in KiB: 204800 becomes 200 MiB.
double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// One opening in a process of its own, so that its peak memory is its own: `rowCount` photo rows,
// the first `photos` of them with the photo saved (a link to one file), the approval gesture on
// the points tab, then the window painted. Prints the milliseconds from the fifth tap to that
// paint, then, once the delayed reloads ran and every picture arrived, the peak memory growth over
// the moment before the tap, in MiB.
int openApprovals(int rowCount, int photos, const QString& photo)
{
    TestDevice device;
    Hunt hunt{device.platform};
    registerAppScreens(device.storyboard, hunt);
    LWAppDelegate delegate(device.platform);
    delegate.applicationDidFinishLaunchingWithOptions();
    delegate.applicationDidBecomeActive();
    QuestStore store(device.alerts, device.documents);
    for (int i = 1; i <= rowCount; ++i) {
        store.saveChallengeData(QStringLiteral("photo|%1").arg(i), QStringLiteral("photo"), 10,
                                QStringLiteral("Photo %1").arg(i),
                                QStringLiteral("Take a team photo by landmark %1").arg(i), i,
                                QStringLiteral("1"));
    }
    // Highest ID first, so when fewer photos than rows are asked for, the newest rows get them.
    const QuestStore::Rows ids = store.readRows("SELECT ID FROM LARKWAY ORDER BY ID DESC");
    for (int i = 0; i < photos && i < ids.rows.size(); ++i) {
        // The picture's file is named after the row's ID: row 12 has 12.png in the documents
        // folder.
        const QString name = QString::number(ids.rows[i].value(0).integer()) + ".png";
        const QString target = device.documents.filePath(name);
        // A hard link spares writing the same large file hundreds of times; where linking fails,
        // for instance across file systems, the photo is copied.
        if (::link(QFile::encodeName(photo).constData(), QFile::encodeName(target).constData()))
            QFile::copy(photo, target);
    }
    QWidget* window = delegate.window();
    window->show();
    delegate.tabBarController()->setSelectedIndex(2);
    NavigationController* stack = delegate.navigationControllerAt(2);
    auto* points = qobject_cast<PointsScreen*>(stack->topViewController());
    // Pending events and a full paint are got out of the way here, so that they don't count
    // towards the timed opening.
    QApplication::processEvents();
    window->repaint();
    for (int tap = 0; tap < 4; ++tap)
        drive(points).tapHeader();
    // Read after four taps, so what the tab and the untimed taps needed is already in the
    // baseline.
    const double before = peakMiB();

    QElapsedTimer timer;
    timer.start();
    drive(points).tapHeader();
    const double tapped = double(timer.nsecsElapsed()) / 1e6;
    device.queue.advance(0);
    const double advanced = double(timer.nsecsElapsed()) / 1e6;
    QApplication::processEvents();
    // These times all count from the tap. They go to stderr because the parent parses stdout;
    // runChild discards stderr, so they show only when --open is run by hand.
    if (qEnvironmentVariableIsSet("LARKWAY_BENCH_STEPS"))
        std::fprintf(stderr, "tap %.1f advance %.1f events %.1f\n", tapped, advanced,
                     double(timer.nsecsElapsed()) / 1e6);
    // repaint() paints before it returns, so the time read next includes the whole frame.
    window->repaint();
    const double firstFrame = double(timer.nsecsElapsed()) / 1e6;
    std::printf("%.3f\n", firstFrame);
    std::fflush(stdout);

    // If the gesture did not open the approval screen, the non-zero status makes the parent count
    // this opening as failed, although one number is already printed.
    auto* screen = qobject_cast<ApprovalScreen*>(stack->topViewController());
    if (!screen)
        return 2;
    device.queue.advance(0.75);
    // qWait keeps the event loop running between checks, where a plain sleep would hold up
    // anything delivered through it.
    while (screen->picturesReading() > 0)
        QTest::qWait(5);
    window->repaint();
    std::printf("%.3f\n", peakMiB() - before);
    std::printf("%.3f\n", peakMiB());
    return 0;
}

// The figures of one child, meaningful only when ok is true.
struct Opening {
    double firstFrameMs = 0;
    double growthMiB = 0;
    double peakMiB = 0;
    bool ok = false;
};

Opening runOpening(const std::string& self, int rows, int photos, const std::string& photo)
{
    // With the program's path these make five arguments, the count main() checks for before it
    // takes the --open branch.
    const ChildRun child =
        runChild({self, "--open", std::to_string(rows), std::to_string(photos), photo});
    Opening opening;
    // The output is parsed only after a clean exit, and all three numbers must be there.
    opening.ok =
        child.succeeded && std::sscanf(child.output.c_str(), "%lf %lf %lf", &opening.firstFrameMs,
                                       &opening.growthMiB, &opening.peakMiB) == 3;
    return opening;
}

// Takes a copy because it sorts. Seven values give the one at index 3, four give the mean of those
// at 1 and 2, and an empty list gives 0 before any element is touched.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.empty()      ? 0
           : values.size() % 2 ? values[middle]
                               : (values[middle - 1] + values[middle]) / 2;
}

// The path of this executable, set by main() before the benchmarks run.
std::string self;

// The approval screen with photo rows, every one with its photo saved, against the same screen
// whose rows have no photo saved, taking turns. The time shown is the photo screen's, tap to
// first frame.
void BM_approvalWithPhotos(benchmark::State& state)
{
    // Deletes the photo when it goes out of scope, so it has to outlive every opening below.
    QTemporaryDir folder;
    const std::string photo = folder.filePath(QStringLiteral("photo.png")).toStdString();
    writePhoto(QString::fromStdString(photo));
    const int rowCount = int(state.range(0));
    const int photos = rowCount;
    std::vector<Opening> with, without;
    bool ok = runOpening(self, rowCount, photos, photo).ok; // file caches warm
    for (auto _ : state) {
        with.push_back(runOpening(self, rowCount, photos, photo));
        without.push_back(runOpening(self, rowCount, 0, photo));
        ok = ok && with.back().ok && without.back().ok;
        // The child's own figure in seconds, 85 ms becoming 0.085, so process start and the
        // filling of the store stay out of the reported time.
        state.SetIterationTime(with.back().firstFrameMs / 1e3);
    }
    if (!ok) {
        state.SkipWithError("an opening failed");
        return;
    }
    auto field = [](const std::vector<Opening>& list, double Opening::*member) {
        std::vector<double> values;
        for (const Opening& opening : list)
            values.push_back(opening.*member);
        return median(values);
    };
    state.counters["frame_ms"] = field(with, &Opening::firstFrameMs);
    state.counters["nophoto_frame_ms"] = field(without, &Opening::firstFrameMs);
    state.counters["peak_MiB"] = field(with, &Opening::peakMiB);
    state.counters["nophoto_peak_MiB"] = field(without, &Opening::peakMiB);
    // A ratio of two medians, not a median of ratios: 120 MiB against 100 MiB gives 1.2.
    state.counters["peak_ratio"] =
        field(with, &Opening::peakMiB) / field(without, &Opening::peakMiB);
    std::printf("approval screen, %d photo rows of %d, %zu openings each, interleaved (medians):\n"
                "  tap to first frame %.1f ms (goal < 100), without photos %.1f ms\n"
                "  peak memory %.1f MiB against %.1f MiB without photos: %.2f (goal < 1.2); "
                "growth from the tap to the last picture %.1f against %.1f MiB\n",
                photos, rowCount, with.size(), field(with, &Opening::firstFrameMs),
                field(without, &Opening::firstFrameMs), field(with, &Opening::peakMiB),
                field(without, &Opening::peakMiB),
                field(with, &Opening::peakMiB) / field(without, &Opening::peakMiB),
                field(with, &Opening::growthMiB), field(without, &Opening::growthMiB));
}
// An odd number of iterations makes each median a value that was really measured.
BENCHMARK(BM_approvalWithPhotos)
    ->Arg(100)
    ->Arg(500)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    prepareScreens();
    // Handled before the benchmark library sees the arguments, since it would reject --open as
    // unrecognized.
    if (argc == 5 && std::string(argv[1]) == "--open") {
        QApplication app(argc, argv);
        AppFonts::registerFonts();
        return openApprovals(std::atoi(argv[2]), std::atoi(argv[3]),
                             QString::fromLocal8Bit(argv[4]));
    }
    char resolved[4096];
    // readlink adds no terminating null, so the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", resolved, sizeof resolved - 1);
    self = length > 0 ? std::string(resolved, size_t(length)) : std::string(argv[0]);
    QGuiApplication app(argc, argv); // for the photo written once
    return runBenchmarks(argc, argv);
}
