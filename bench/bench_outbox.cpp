#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include "app/PreferenceKeys.h"
#include "common/InterpreterRig.h"
#include "hunt/LiveReporter.h"

// What the live outbox adds to the main thread: one event kept in outbox.db (a real file in a
// fresh temp folder), for a scan and for an answer, against the whole scan it is part of. The
// batches go out later, in the background, and are not timed here (virtual time never runs them).

namespace {

struct Hunting : InterpreterRig {
    Hunting()
    {
        store.checkDB();
        device.preferences.setString(Key::timerExpired, HuntState::running);
        device.preferences.setString(Key::questName, QStringLiteral("park"));
        device.preferences.setString(Key::teamName, QStringLiteral("Otters"));
        makeTeamKey(device.preferences);
        hunt.teamNameConfirmed(1, 0);
    }
};

} // namespace

// The anchor: a points code scanned, interpreted, stored and told, outbox included.
static void BM_scanWhole(benchmark::State& state)
{
    Hunting rig;
    qint64 id = 0;
    for (auto _ : state) {
        ++id;
        rig.interpreter.codesScanned(
            {QString::fromLatin1(QStringLiteral("points|x|1|1|%1").arg(id).toUtf8().toHex())});
    }
    if (rig.hunt.reporter->outbox().waiting() != id + 1)
        state.SkipWithError("a scan was not kept");
}
BENCHMARK(BM_scanWhole)->Unit(benchmark::kMicrosecond);

// The outbox's part of a scan.
static void BM_scanEvent(benchmark::State& state)
{
    Hunting rig;
    LiveReporter& reporter = *rig.hunt.reporter;
    qint64 id = 0;
    for (auto _ : state)
        reporter.codeScanned(QStringLiteral("points"), ++id, 1, QString());
    if (reporter.outbox().waiting() != id + 1)
        state.SkipWithError("an event was not kept");
}
BENCHMARK(BM_scanEvent)->Unit(benchmark::kMicrosecond);

// The outbox's part of an answer on the main thread: the row is read back from sh.db on a worker
// (its time is not the main thread's, and the CPU column counts the main thread only), then
// kept as an event. Each answer is another row's, all written before the timing starts.
static void BM_answerEvent(benchmark::State& state)
{
    constexpr int rows = 3000;
    Hunting rig;
    LiveReporter& reporter = *rig.hunt.reporter;
    rig.store.beginFeed();
    for (int id = 1; id <= rows; ++id)
        rig.store.saveChallengeData(QStringLiteral("trivia|x|5|5|Capital|Which city?|%1").arg(id),
                                    QStringLiteral("trivia"), 5, QStringLiteral("Capital"),
                                    QStringLiteral("Which city?"), id, QStringLiteral("Download"));
    rig.store.endFeed();
    rig.store.updateRows("UPDATE LARKWAY SET ANSWER = 'Paris ' || ID WHERE ID > ?", {0});
    qint64 answers = 0;
    for (auto _ : state) {
        reporter.answerRecorded(++answers);
        // Asleep while the worker reads, then its result is taken in and the event kept.
        while (QThreadPool::globalInstance()->activeThreadCount() > 0)
            QThread::usleep(20);
        QCoreApplication::processEvents();
    }
    if (reporter.outbox().waiting() != answers + 1)
        state.SkipWithError("an answer was not kept");
}
BENCHMARK(BM_answerEvent)->Iterations(3000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
