// The live event under an event's load: every team's phone sending its events in batches while
// thirty board viewers poll every two seconds, as the board page does. Reports ingest, the
// poll's latency, the server's memory, and checks that every event is kept exactly once.
#include <benchmark/benchmark.h>

#include "BenchMain.h"
#include "ProcessMemory.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "common/RawHttp.h"
#include "common/ServerProcess.h"

namespace {

// Must stay a multiple of batchSize: the batch count is an integer division (50 / 10 = 5), so a
// remainder would never be sent. eventJson's ranges also add up to it: 1 + 20 + 28 + 1.
constexpr int eventsPerTeam = 50;
constexpr int batchSize = 10;
constexpr int viewers = 30;
constexpr int senders = 8;

// 20 points codes worth 10 and 30 trivia challenges worth 5 to 15.
QByteArray huntFile()
{
    QByteArray hunt = "event = \"bench\"\nminutes = 60\n";
    for (int id = 1; id <= 20; ++id)
        hunt += "[[code]]\nid = " + QByteArray::number(id) +
                "\nprinted = true\ncategory = \"points\"\npoints = 10\n";
    for (int id = 101; id <= 130; ++id)
        hunt += "[[code]]\nid = " + QByteArray::number(id) +
                "\ncategory = \"trivia\"\ntitle = \"Plaque " + QByteArray::number(id) +
                "\"\ndescription = \"Which year?\"\n"
                "points = [5, 15]\n";
    return hunt;
}

// Event `seq` (1..50) of a team: named, 20 points codes, 28 answers, time's up.
QByteArray eventJson(int seq)
{
    QByteArray json = "{\"seq\":" + QByteArray::number(seq) + ",\"at\":\"2026-06-01T10:00:00Z\"";
    if (seq == 1)
        return json + ",\"kind\":\"team\"}";
    if (seq == eventsPerTeam)
        return json + ",\"kind\":\"end\"}";
    // Seq 2 to 21 become codes 1 to 20, and seq 22 to 49 become codes 101 to 128, all ids that
    // huntFile defines. The 9 points of an answer lie within the hunt's 5 to 15.
    if (seq <= 21)
        return json + ",\"kind\":\"scan\",\"category\":\"points\",\"codeId\":" +
               QByteArray::number(seq - 1) + ",\"points\":10}";
    return json + ",\"kind\":\"answer\",\"category\":\"trivia\",\"codeId\":" +
           QByteArray::number(101 + seq - 22) + ",\"points\":9,\"answer\":\"In 1887, we think\"}";
}

QByteArray post(int port, const QByteArray& target, const QByteArray& body)
{
    RawConnection connection;
    if (!connection.open(port))
        return {};
    // "Connection: close" asks the server to end the stream after its answer, which gives readAll
    // an end to read up to.
    connection.send("POST " + target +
                    " HTTP/1.1\r\nHost: bench\r\nConnection: close\r\n"
                    "Content-Type: application/json\r\nContent-Length: " +
                    QByteArray::number(body.size()) + "\r\n\r\n" + body);
    return connection.readAll(30000);
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// The server and its folder outlive the loop, so another iteration would resend the same team keys
// and seqs to a server that already holds them. The registration therefore fixes one iteration.
void BM_LiveEvent(benchmark::State& state)
{
    const int teams = int(state.range(0));
    QTemporaryDir folder;
    QFile hunt(folder.filePath("hunt.toml"));
    if (!hunt.open(QIODevice::WriteOnly) || hunt.write(huntFile()) < 0)
        return state.SkipWithError("cannot write the hunt file");
    // Closing flushes the buffered text to disk before the server process opens the file.
    hunt.close();
    ServerProcess server;
    if (!server.start(
            QStringLiteral(LARKWAY_ORGANISER),
            {"serve", hunt.fileName(), "--root", folder.filePath("served"), "--port", "0"}) ||
        !server.waitForLine("Board: "))
        return state.SkipWithError(qPrintable(server.error()));
    // Takes everything after "key=", so the key has to end the line. The wait above guarantees
    // that first() has a line to return.
    const QByteArray key =
        server.lines().filter(QRegularExpression("^Board: ")).first().section("key=", 1).toLatin1();
    const int port = server.port();

    for (auto _ : state) {
        // The threads capture these locals by reference, so every thread must be joined before the
        // iteration ends. The viewers share polls under the mutex.
        std::atomic<bool> sending{true};
        std::mutex timesMutex;
        std::vector<double> polls;
        std::vector<std::thread> threads;
        for (int v = 0; v < viewers; ++v)
            threads.emplace_back([&, v] {
                // Spread over the two seconds, as viewers who opened the board at any moment.
                std::this_thread::sleep_for(std::chrono::milliseconds(2000 * v / viewers));
                qint64 version = 0;
                bool last = false;
                while (!last) {
                    // Read before the request, so each viewer still makes one full poll that
                    // starts after the sending has ended.
                    last = !sending;
                    const auto started = std::chrono::steady_clock::now();
                    const QByteArray answer = rawGet(
                        port, "/board/state?since=" + QByteArray::number(version) + "&key=" + key);
                    const double ms = std::chrono::duration<double, std::milli>(
                                          std::chrono::steady_clock::now() - started)
                                          .count();
                    const QByteArray body = bodyOf(answer);
                    // The marker is 10 characters long and the number must be the body's last
                    // field: in "version":57} the chop drops the brace and leaves 57. Without the
                    // marker the old version is kept for the next poll.
                    const qsizetype at = body.lastIndexOf("\"version\":");
                    if (at >= 0)
                        version = body.mid(at + 10).chopped(1).toLongLong();
                    {
                        std::lock_guard<std::mutex> lock(timesMutex);
                        polls.push_back(ms);
                    }
                    // Counted from the start of the poll, so a slow answer doesn't stretch the
                    // two-second rhythm; one slower than that is followed by the next poll at
                    // once.
                    std::this_thread::sleep_until(started + std::chrono::seconds(2));
                }
            });
        QElapsedTimer ingest;
        ingest.start();
        std::atomic<int> next{0};
        std::atomic<int> failures{0};
        std::vector<std::thread> phones;
        const int batches = eventsPerTeam / batchSize;
        for (int s = 0; s < senders; ++s)
            phones.emplace_back([&] {
                // Batch b of every team before batch b + 1 of any: teams play at the same time.
                for (int job; (job = next++) < teams * batches;) {
                    // With 200 teams, job 405 is team 5, batch 2, which holds seq 21 to 30. The
                    // atomic increment hands each job to a single sender.
                    const int team = job % teams, batch = job / teams;
                    QByteArray events;
                    for (int seq = batch * batchSize + 1; seq <= (batch + 1) * batchSize; ++seq)
                        events += (events.isEmpty() ? "" : ",") + eventJson(seq);
                    const QByteArray body = "{\"team\":\"Team " + QByteArray::number(team) +
                                            "\",\"teamKey\":\"key" + QByteArray::number(team) +
                                            "\",\"events\":[" + events + "]}";
                    if (statusOf(post(port, "/live/events?eventID=bench", body)) != 200)
                        ++failures;
                }
            });
        for (std::thread& phone : phones)
            phone.join();
        // Taken before the viewers are joined, as their last poll and sleep are no part of the
        // ingest.
        const double seconds = double(ingest.nsecsElapsed()) / 1e9;
        // Has to come before the joins, since the viewers loop until they see it.
        sending = false;
        for (std::thread& thread : threads)
            thread.join();

        // Every event kept once: each team's 20 points codes and 28 answers, none twice.
        const QByteArray board = bodyOf(rawGet(port, "/board/state?since=0&key=" + key));
        // Counts one marker per event, team name and end included, so 200 teams must give 10000. A
        // lost event lowers the count and a duplicate raises it.
        const qsizetype stored = board.count("\"by\":\"phone\"");
        const QByteArray leaderboard =
            bodyOf(rawGet(port, "/live/leaderboard?eventID=bench&key=" + key));
        // 20 codes at 10 points make the 200, while the 28 answers are pending and add nothing.
        // The match is on raw text, so it depends on the order of the fields.
        if (failures > 0 || stored != qsizetype(teams) * eventsPerTeam ||
            leaderboard.count("\"pending\":28,\"points\":200,") != teams)
            state.SkipWithError(qPrintable(QStringLiteral("%1 failed batches, %2 of %3 events")
                                               .arg(int(failures))
                                               .arg(stored)
                                               .arg(teams * eventsPerTeam)));
        state.counters["events_per_s"] = double(teams * eventsPerTeam) / seconds;
        state.counters["poll_p50_ms"] = percentile(polls, 0.50);
        state.counters["poll_p99_ms"] = percentile(polls, 0.99);
        state.counters["polls"] = double(polls.size());
        state.counters["stored"] = double(stored);
        state.counters["board_KiB"] = double(board.size()) / 1024.0;
        state.counters["server_MiB"] = peakMiB(server.processId());
    }
}
// Real time, because the work runs on other threads and in the server process, where the main
// thread's CPU time would miss it. It includes the viewers' wind-down, which events_per_s leaves
// out.
BENCHMARK(BM_LiveEvent)
    ->Arg(200)
    ->Arg(1000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
