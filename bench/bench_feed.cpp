#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>

#include "app/PreferenceKeys.h"
#include "common/InterpreterRig.h"
#include "common/QuestServerProcess.h"
#include "common/TestDevice.h"
#include "store/FeedHost.h"
#include "store/HexRecord.h"
#include "store/PendingHunt.h"
#include "store/QuestFeed.h"

namespace {

constexpr int feedCodes = 1000; // and as many answers

QuestServerProcess* server = nullptr;

QByteArray benchFeed()
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<QuestFeed>\n";
    for (int i = 1; i <= feedCodes; ++i) {
        const QString record = QStringLiteral("trivia|x|1|10|Challenge %1|Find plaque %1").arg(i);
        xml += "<Code><ID>" + QByteArray::number(i) + "</ID><Content>" + record.toUtf8().toHex() +
               "</Content></Code>\n<Answer><CodeID>" + QByteArray::number(i) +
               "</CodeID><AnswerID>" + QByteArray::number(i) + "</AnswerID><AnswerContent>" +
               QStringLiteral("Answer %1").arg(i).toUtf8().toHex() + "</AnswerContent></Answer>\n";
    }
    return xml + "</QuestFeed>\n";
}

// Counts what the feed hands over and does nothing else.
class CountingHost : public FeedHost {
public:
    int codes = 0;
    int answers = 0;
    void showWaitPrompt() override {}
    void removeWaitPrompt() override {}
    void teamNamePrompt() override {}
    void checkQuestCode(qint64, const std::optional<QString>& record) override
    {
        codes += record ? 1 : 0;
    }
    void saveAnswerData(qint64, qint64, const QString&) override { ++answers; }
    QSizeF showHostedByLogo(const QImage&) override { return {}; }
};

void perCode(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * feedCodes);
    state.counters["per_code"] =
        benchmark::Counter(double(feedCodes), benchmark::Counter::kIsIterationInvariantRate |
                                                  benchmark::Counter::kInvert);
}

} // namespace

// Parsing and walking the feed body alone, handed to a host that only counts.
static void BM_parseFeed(benchmark::State& state)
{
    TestDevice device;
    PendingHunt pending;
    CountingHost host;
    QuestFeed feed(device.platform, pending, host);
    const QByteArray body = benchFeed();
    for (auto _ : state) {
        const FeedParse parse = feed.parseFeed(body);
        benchmark::DoNotOptimize(parse.walk.codes);
    }
    if (host.codes != host.answers || host.codes == 0)
        state.SkipWithError("the feed was not walked");
    perCode(state);
}
BENCHMARK(BM_parseFeed)->Unit(benchmark::kMillisecond);

// Download from the loopback quest server, parse and walk, counting only.
static void BM_downloadFeed(benchmark::State& state)
{
    TestDevice device;
    device.settings.questServerBase = server->baseUrl();
    PendingHunt pending;
    CountingHost host;
    QuestFeed feed(device.platform, pending, host);
    for (auto _ : state)
        feed.downloadFeed(QStringLiteral("bench"));
    if (host.codes != int(state.iterations()) * feedCodes)
        state.SkipWithError("not every code arrived");
    perCode(state);
}
BENCHMARK(BM_downloadFeed)->Unit(benchmark::kMillisecond)->UseRealTime();

// Download, parse and store every code and answer in a fresh quest database, each code with its
// duplicate test: the whole cost of a quest code's feed.
static void BM_downloadFeedIntoStore(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        {
            InterpreterRig rig;
            rig.device.settings.questServerBase = server->baseUrl();
            rig.store.checkDB();
            state.ResumeTiming();
            rig.feed.downloadFeed(QStringLiteral("bench"));
            state.PauseTiming();
            if (rig.device.alerts.count() != 0)
                state.SkipWithError("a feed code was refused");
        }
        state.ResumeTiming();
    }
    perCode(state);
}
BENCHMARK(BM_downloadFeedIntoStore)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QuestServerProcess questServer;
    if (!questServer.writeFeed(QStringLiteral("bench"), benchFeed()) || !questServer.start()) {
        std::fprintf(stderr, "bench_feed: %s\n", qPrintable(questServer.error()));
        return 1;
    }
    server = &questServer;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
