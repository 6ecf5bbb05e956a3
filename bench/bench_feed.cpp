#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/PreferenceKeys.h"
#include "common/InterpreterRig.h"
#include "common/QuestServerProcess.h"
#include "common/TestDevice.h"
#include "hunt/PendingHunt.h"
#include "store/FeedHost.h"
#include "store/QuestFeed.h"

namespace {

constexpr int feedCodes = 1000; // and as many answers

QuestServerProcess* server = nullptr;

QString benchRecord(int i)
{
    return QStringLiteral("trivia|x|1|10|Challenge %1|Find plaque %1").arg(i);
}

QString benchAnswer(int i)
{
    return QStringLiteral("Answer %1").arg(i);
}

QByteArray benchFeed(int codes = feedCodes)
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<QuestFeed>\n";
    for (int i = 1; i <= codes; ++i) {
        xml += "<Code><ID>" + QByteArray::number(i) + "</ID><Content>" +
               benchRecord(i).toUtf8().toHex() + "</Content></Code>\n<Answer><CodeID>" +
               QByteArray::number(i) + "</CodeID><AnswerID>" + QByteArray::number(i) +
               "</AnswerID><AnswerContent>" + benchAnswer(i).toUtf8().toHex() +
               "</AnswerContent></Answer>\n";
    }
    return xml + "</QuestFeed>\n";
}

const QByteArray& feedOfSize(int codes)
{
    static std::map<int, QByteArray> feeds;
    QByteArray& feed = feeds[codes];
    if (feed.isEmpty())
        feed = benchFeed(codes);
    return feed;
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

void perCode(benchmark::State& state, int codes = feedCodes)
{
    state.SetItemsProcessed(state.iterations() * codes);
    state.counters["per_code"] = benchmark::Counter(
        double(codes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

bool run(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool bindText(sqlite3_stmt* statement, int index, const QByteArray& text)
{
    return sqlite3_bind_text(statement, index, text.constData(), int(text.size()),
                             SQLITE_TRANSIENT) == SQLITE_OK;
}

// The same rows as a feed of `codes` codes and answers gives, inserted as fast as SQLite
// allows: one connection, one transaction, each statement prepared once. With `index`, the file
// carries the QRSTRING index that the store's feeds keep up to date, and each code is first
// looked up through it, as the feed's duplicate test does.
bool insertAtTheLimit(const QString& path, int codes, bool index)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
              SQLITE_OK;
    sqlite3_stmt* code = nullptr;
    sqlite3_stmt* choice = nullptr;
    sqlite3_stmt* find = nullptr;
    ok = ok && run(db, "BEGIN") &&
         (!index || run(db, "CREATE INDEX IF NOT EXISTS LARKWAY_QRSTRING ON LARKWAY (QRSTRING)")) &&
         sqlite3_prepare_v2(db,
                            "INSERT INTO LARKWAY (QRSTRING, CATEGORY, POINTS, TITLE, DESCRIPTION, "
                            "ANSWER, ACCEPTED, UPLOADED, CODEID, CODESTYLE) VALUES (?, ?, ?, ?, "
                            "?, 'null', 'No', 'No', ?, ?)",
                            -1, &code, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db, "INSERT INTO LWANSWERS (ANSWERID, CODEID, ANSWER) VALUES (?, ?, ?)",
                            -1, &choice, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db, "SELECT ID FROM LARKWAY WHERE QRSTRING = ? LIMIT 1", -1, &find,
                            nullptr) == SQLITE_OK;
    for (int i = 1; ok && i <= codes; ++i) {
        const QByteArray record = benchRecord(i).toUtf8();
        const QList<QByteArray> fields = record.split('|');
        ok = (!index || (bindText(find, 1, record) && sqlite3_step(find) == SQLITE_DONE &&
                         sqlite3_reset(find) == SQLITE_OK)) &&
             bindText(code, 1, record) && bindText(code, 2, fields[0]) &&
             sqlite3_bind_int64(code, 3, 5) == SQLITE_OK && bindText(code, 4, fields[4]) &&
             bindText(code, 5, fields[5]) && sqlite3_bind_int64(code, 6, i) == SQLITE_OK &&
             bindText(code, 7, "Download") && sqlite3_step(code) == SQLITE_DONE &&
             sqlite3_reset(code) == SQLITE_OK && sqlite3_bind_int64(choice, 1, i) == SQLITE_OK &&
             sqlite3_bind_int64(choice, 2, i) == SQLITE_OK &&
             bindText(choice, 3, benchAnswer(i).toUtf8()) && sqlite3_step(choice) == SQLITE_DONE &&
             sqlite3_reset(choice) == SQLITE_OK;
    }
    sqlite3_finalize(code);
    sqlite3_finalize(choice);
    sqlite3_finalize(find);
    ok = ok && run(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The hunt as the app builds it on a fresh quest database, timed from the parse to the commit.
double timeFeedIntoStore(const QByteArray& body, bool& refused)
{
    InterpreterRig rig;
    rig.store.checkDB();
    const auto start = std::chrono::steady_clock::now();
    rig.feed.parseFeed(body);
    const double seconds = secondsSince(start);
    refused = refused || rig.device.alerts.count() != 0;
    return seconds;
}

double timeLimit(int codes, bool index, bool& failed)
{
    TestDevice device;
    QuestStore store(device.alerts, device.documents);
    store.checkDB();
    const auto start = std::chrono::steady_clock::now();
    failed = !insertAtTheLimit(store.databasePath(), codes, index) || failed;
    return secondsSince(start);
}

struct FeedFigures {
    double feed = 0;  // seconds per feed, the median
    double limit = 0; // the same rows at the limit, index kept
    double plain = 0; // the same rows at the limit into the bare tables
};
std::map<int, FeedFigures> feedFigures;

void printRatios()
{
    if (feedFigures.empty())
        return;
    std::printf("\nfeed walk into the store vs the SQLite limit (same rows, one transaction, "
                "interleaved, medians):\n");
    const auto base = feedFigures.find(1000);
    for (const auto& [codes, figures] : feedFigures) {
        const double perCode = figures.feed * 1e3 / codes;
        std::printf("  %5d codes: feed %.1f ms (%.4f ms per code); limit %.1f ms, ratio %.2f; "
                    "limit without the index %.1f ms, ratio %.2f",
                    codes, figures.feed * 1e3, perCode, figures.limit * 1e3,
                    figures.feed / figures.limit, figures.plain * 1e3,
                    figures.feed / figures.plain);
        if (codes != 1000 && base != feedFigures.end())
            std::printf("; ms per code %.2f x that at 1000",
                        perCode / (base->second.feed * 1e3 / 1000));
        std::printf("\n");
    }
    std::printf("  goals: ratio <= 1.30 at 1000 and 10000 codes; ms per code at 10000 <= 1.10 x "
                "that at 1000\n");
}

} // namespace

// The feed walk into a fresh quest database (every code through the interpreter with its
// duplicate test, every answer into the store, as the hunt wires them), side by side
// with the same rows inserted at the SQLite limit. The three take turns, so that a busy machine
// slows them alike; the time shown is the feed's, the limits are counters.
static void BM_feedVsLimit(benchmark::State& state)
{
    const int codes = int(state.range(0));
    const QByteArray& body = feedOfSize(codes);
    bool refused = false;
    bool failed = false;
    std::vector<double> feeds, limits, plains;
    int turn = 0;
    for (auto _ : state) {
        double feed = 0;
        for (int step = 0; step < 3; ++step) {
            switch ((turn + step) % 3) {
            case 0:
                feed = timeFeedIntoStore(body, refused);
                break;
            case 1:
                limits.push_back(timeLimit(codes, true, failed));
                break;
            default:
                plains.push_back(timeLimit(codes, false, failed));
                break;
            }
        }
        ++turn;
        feeds.push_back(feed);
        state.SetIterationTime(feed);
    }
    if (refused)
        state.SkipWithError("a feed code was refused");
    if (failed)
        state.SkipWithError("an insert at the limit failed");
    // Medians: one slow flush to a busy disk should not decide the figure.
    const FeedFigures mean{median(feeds), median(limits), median(plains)};
    feedFigures[codes] = mean;
    state.counters["limit_ms"] = mean.limit * 1e3;
    state.counters["ratio"] = mean.feed / mean.limit;
    state.counters["plain_ms"] = mean.plain * 1e3;
    state.counters["plain_ratio"] = mean.feed / mean.plain;
    perCode(state, codes);
}
BENCHMARK(BM_feedVsLimit)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(3.0);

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
    printRatios();
    benchmark::Shutdown();
    return 0;
}
