#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include <QCoreApplication>

#include "app/PreferenceKeys.h"
#include "common/InterpreterRig.h"

// A feed of N distinct challenge codes interpreted and stored one by one, each with its duplicate
// test, on a real database file in a fresh temp folder: the cost per code as the feed grows.
static void BM_checkQuestCodeFeed(benchmark::State& state)
{
    const int codes = int(state.range(0));
    QStringList feed;
    for (int i = 0; i < codes; ++i)
        feed << QStringLiteral("trivia|x|1|10|Challenge %1|Find the plaque number %1").arg(i);

    for (auto _ : state) {
        state.PauseTiming();
        {
            InterpreterRig rig;
            rig.device.preferences.setString(Key::timerExpired, HuntState::none);
            rig.store.checkDB();
            state.ResumeTiming();
            for (int i = 0; i < codes; ++i) {
                rig.interpreter.intNewCodeId = i + 1;
                rig.interpreter.checkQuestCode(feed[i]);
            }
            state.PauseTiming();
            if (rig.device.alerts.count() != 0)
                state.SkipWithError("a feed code was refused");
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * codes);
    state.counters["per_code"] = benchmark::Counter(
        double(codes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_checkQuestCodeFeed)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
