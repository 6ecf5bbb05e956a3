// The quest server as an event loads and attacks it: a crowd uploading photos while feeds are
// fetched, a chunked upload of 1 GiB, and feeds fetched past slow clients.
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "common/QuestServerProcess.h"
#include "common/RawHttp.h"

namespace {

const QByteArray feedTarget = "/QuestFeed.php?eventID=bench";

QByteArray feedXml()
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<QuestFeed>\n";
    for (int i = 1; i <= 200; ++i)
        xml += "<Code><ID>" + QByteArray::number(i) + "</ID><Content>" +
               QByteArray("trivia|x|1|10|Challenge|Find the plaque").toHex() +
               "</Content></Code>\n";
    return xml + "</QuestFeed>\n";
}

bool startServer(QuestServerProcess& server)
{
    if (!server.start() || !server.writeFeed(QStringLiteral("bench"), feedXml())) {
        std::fprintf(stderr, "bench_questserver: %s\n", qPrintable(server.error()));
        return false;
    }
    return true;
}

// The peak resident memory of a process so far, in MiB (VmHWM).
double peakMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// Joins the clients while reading the server's request log, which would otherwise fill its pipe
// and stop the server at its next log line.
void joinReadingLog(QuestServerProcess& server, std::vector<std::thread>& clients,
                    const std::atomic<int>& finished)
{
    while (finished < int(clients.size()))
        server.waitForRequest(QStringLiteral("\x01"), 20);
    for (std::thread& client : clients)
        client.join();
    server.requests();
}

double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// 50 teams upload a 2 MB photo at once while 500 feed requests come in.
void BM_uploadsAndFeeds(benchmark::State& state)
{
    QuestServerProcess server;
    if (!startServer(server)) {
        state.SkipWithError("no server");
        return;
    }
    const QByteArray photo(2 * 1000 * 1000, 'j');
    std::vector<QByteArray> uploads;
    for (int team = 0; team < 50; ++team)
        uploads.push_back(uploadRequest(QStringLiteral("bench"), QStringLiteral("1"),
                                        QStringLiteral("Team %1").arg(team), photo));
    double slowestUpload = 0;
    double slowestFeed = 0;
    int failed = 0;
    for (auto _ : state) {
        std::atomic<int> failures{0};
        std::atomic<int> finished{0};
        std::vector<double> uploadTimes(uploads.size());
        std::vector<double> feedTimes(500);
        std::vector<std::thread> clients;
        for (size_t i = 0; i < uploads.size(); ++i)
            clients.emplace_back([&, i] {
                QElapsedTimer timer;
                timer.start();
                RawConnection connection;
                const QByteArray phone = "127.0.3." + QByteArray::number(1 + i);
                const bool ok = connection.open(server.port(), phone.constData()) &&
                                connection.send(uploads[i]) &&
                                statusOf(connection.readAll(30000)) == 200;
                failures += !ok;
                uploadTimes[i] = seconds(timer);
                ++finished;
            });
        for (int worker = 0; worker < 10; ++worker)
            clients.emplace_back([&, worker] {
                for (int n = 0; n < 50; ++n) {
                    QElapsedTimer timer;
                    timer.start();
                    const QByteArray phone = "127.0.4." + QByteArray::number(1 + worker);
                    failures +=
                        statusOf(rawGet(server.port(), feedTarget, phone.constData())) != 200;
                    feedTimes[size_t(worker * 50 + n)] = seconds(timer);
                }
                ++finished;
            });
        joinReadingLog(server, clients, finished);
        slowestUpload =
            std::max(slowestUpload, *std::max_element(uploadTimes.begin(), uploadTimes.end()));
        slowestFeed = std::max(slowestFeed, *std::max_element(feedTimes.begin(), feedTimes.end()));
        failed += failures;
    }
    state.counters["slowest_upload_s"] = slowestUpload;
    state.counters["slowest_feed_s"] = slowestFeed;
    state.counters["failed"] = failed;
    state.counters["server_peak_MiB"] = peakMiB(server.processId());
}
BENCHMARK(BM_uploadsAndFeeds)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A chunked upload of 1 GiB: refused at the cap; the server's memory stays small.
void BM_chunkedGiB(benchmark::State& state)
{
    QuestServerProcess server;
    if (!startServer(server)) {
        state.SkipWithError("no server");
        return;
    }
    const QByteArray piece(1024 * 1024, 'z');
    const QByteArray chunk = QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    const QByteArray head = "--b\r\nContent-Disposition: form-data; name=\"userfile\"; "
                            "filename=\"p.jpg\"\r\n\r\n";
    int status = 0;
    for (auto _ : state) {
        RawConnection connection;
        connection.open(server.port());
        connection.send("POST /QuestPics/PicUpload.php?eventID=bench&chlgID=1&teamName=Huge "
                        "HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=b\r\n"
                        "Transfer-Encoding: chunked\r\n\r\n");
        status = statusOf(connection.sendUntilAnswered(
            QByteArray::number(head.size(), 16) + "\r\n" + head + "\r\n", chunk, qint64(1) << 30));
    }
    state.counters["status"] = status;
    state.counters["server_peak_MiB"] = peakMiB(server.processId());
}
BENCHMARK(BM_chunkedGiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Feeds fetched while slow clients hold connections open, one request-line byte sent each.
void BM_feedPastSlowClients(benchmark::State& state)
{
    QuestServerProcess server;
    if (!startServer(server)) {
        state.SkipWithError("no server");
        return;
    }
    const int connections = int(state.range(0));
    const int addresses = int(state.range(1));
    std::vector<RawConnection> slow(static_cast<size_t>(connections));
    for (int i = 0; i < connections; ++i) {
        const QByteArray source = "127.0.1." + QByteArray::number(1 + i % addresses);
        slow[size_t(i)].open(server.port(), source.constData());
        slow[size_t(i)].send("G");
    }
    double slowest = 0;
    int failed = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        failed += statusOf(rawGet(server.port(), feedTarget, "127.0.2.1")) != 200;
        slowest = std::max(slowest, seconds(timer));
    }
    state.counters["slowest_feed_s"] = slowest;
    state.counters["failed"] = failed;
}
BENCHMARK(BM_feedPastSlowClients)
    ->Args({15, 1})
    ->Args({200, 20})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
