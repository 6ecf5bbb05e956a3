// The quest server as an event loads and attacks it: a crowd uploading photos while feeds are
// fetched, a chunked upload of 1 GiB, feeds fetched past slow clients, requests a second beside
// nginx on the same feed, and thousands of idle connections.
#include <benchmark/benchmark.h>

#include "BenchMain.h"
#include "ProcessMemory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "common/QuestServerProcess.h"
#include "common/RawHttp.h"
#include "common/ServerProcess.h"

namespace {

// The event ID is the name startServer writes the feed under. Nginx looks up a file by the path
// alone, so the same target fetches the feed from both servers.
const QByteArray feedTarget = "/QuestFeed.php?eventID=bench";

// Builds a feed of 200 codes with IDs 1 to 200. The content goes in as hex, two digits a byte, so
// the 39 characters of the challenge text become 78.
QByteArray feedXml()
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<QuestFeed>\n";
    for (int i = 1; i <= 200; ++i)
        xml += "<Code><ID>" + QByteArray::number(i) + "</ID><Content>" +
               QByteArray("trivia|x|1|10|Challenge|Find the plaque").toHex() +
               "</Content></Code>\n";
    return xml + "</QuestFeed>\n";
}

// The feed is written only once the server has started. On failure the reason goes to stderr and
// the caller has to skip its benchmark.
bool startServer(QuestServerProcess& server)
{
    if (!server.start() || !server.writeFeed(QStringLiteral("bench"), feedXml())) {
        std::fprintf(stderr, "bench_questserver: %s\n", qPrintable(server.error()));
        return false;
    }
    return true;
}

// Joins the clients while reading the server's request log, which would otherwise fill its pipe
// and stop the server at its next log line.
void joinReadingLog(QuestServerProcess& server, std::vector<std::thread>& clients,
                    const std::atomic<int>& finished)
{
    // The loop ends only when every client has added itself to `finished`, so a client thread must
    // do that on each path out, after a failure too. Joining first would leave the log unread
    // while clients still wait for answers.
    while (finished < int(clients.size()))
        server.waitForRequest(QStringLiteral("\x01"), 20);
    for (std::thread& client : clients)
        client.join();
    // Called after the joins, when no client can add another request; the result is not needed.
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
    // Filler bytes, not a real JPEG. The photo and the 50 requests are built once, before the
    // loop, so that building them is not in the measured time.
    const QByteArray photo(2 * 1000 * 1000, 'j');
    std::vector<QByteArray> uploads;
    for (int team = 0; team < 50; ++team)
        uploads.push_back(uploadRequest(QStringLiteral("bench"), QStringLiteral("1"),
                                        QStringLiteral("Team %1").arg(team), photo));
    double slowestUpload = 0;
    double slowestFeed = 0;
    int failed = 0;
    for (auto _ : state) {
        // Shared by all 60 client threads, hence atomic. The time vectors need no lock: they have
        // their full size before a thread starts, and each thread writes only slots of its own.
        std::atomic<int> failures{0};
        std::atomic<int> finished{0};
        std::vector<double> uploadTimes(uploads.size());
        std::vector<double> feedTimes(500);
        std::vector<std::thread> clients;
        // `i` is captured by value because the loop moves on while the thread runs. The rest is
        // captured by reference, which holds because joinReadingLog joins the threads before these
        // locals go.
        for (size_t i = 0; i < uploads.size(); ++i)
            clients.emplace_back([&, i] {
                QElapsedTimer timer;
                timer.start();
                RawConnection connection;
                const QByteArray phone = "127.0.3." + QByteArray::number(1 + i);
                // A failed connect, a failed send and any status but 200 each count as one
                // failure. The time is noted either way, so a failed upload also enters the
                // slowest figure.
                const bool ok = connection.open(server.port(), phone.constData()) &&
                                connection.send(uploads[i]) &&
                                statusOf(connection.readAll(30000)) == 200;
                failures += !ok;
                uploadTimes[i] = seconds(timer);
                ++finished;
            });
        // Ten workers with 50 requests each, one after the other, make the 500 feeds, so at most
        // ten feed requests are open at once.
        for (int worker = 0; worker < 10; ++worker)
            clients.emplace_back([&, worker] {
                for (int n = 0; n < 50; ++n) {
                    QElapsedTimer timer;
                    timer.start();
                    const QByteArray phone = "127.0.4." + QByteArray::number(1 + worker);
                    failures +=
                        statusOf(rawGet(server.port(), feedTarget, phone.constData())) != 200;
                    // Each worker has its own run of 50 slots: worker 3 at n = 7 writes slot 157.
                    feedTimes[size_t(worker * 50 + n)] = seconds(timer);
                }
                ++finished;
            });
        // The vectors may be read only after this, when no thread writes to them any more.
        joinReadingLog(server, clients, finished);
        slowestUpload =
            std::max(slowestUpload, *std::max_element(uploadTimes.begin(), uploadTimes.end()));
        slowestFeed = std::max(slowestFeed, *std::max_element(feedTimes.begin(), feedTimes.end()));
        failed += failures;
    }
    state.counters["slowest_upload_s"] = slowestUpload;
    state.counters["slowest_feed_s"] = slowestFeed;
    state.counters["failed"] = failed;
    // Read while `server` is still in scope, as its process has to be there to be asked.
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
    // The chunk format of HTTP/1.1: the size in hex, a line break, the data, a line break. For 1
    // MiB the size line is "100000".
    const QByteArray chunk = QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    // The start of the multipart file part, sent as a small chunk of its own; the pieces that
    // follow are the file's content.
    const QByteArray head = "--b0undary\r\nContent-Disposition: form-data; name=\"userfile\"; "
                            "filename=\"p.jpg\"\r\n\r\n";
    int status = 0;
    for (auto _ : state) {
        RawConnection connection;
        connection.open(server.port());
        // There is no Content-Length here, so the headers do not give away the size and the server
        // has to count as it reads.
        connection.send(
            "POST /QuestPics/PicUpload.php?eventID=bench&chlgID=1&teamName=Huge"
            "&teamKey=bench "
            "HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=b0undary\r\n"
            "Transfer-Encoding: chunked\r\n\r\n");
        // 1 << 30 bytes are 1024 pieces of 1 MiB. The same chunk is used again and again, so the
        // client never holds the whole upload.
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
        // Spreads the connections evenly over the addresses: 200 over 20 is 10 each, and 1100 over
        // 9 is 123 for the first two and 122 for the others.
        const QByteArray source = "127.0.1." + QByteArray::number(1 + i % addresses);
        slow[size_t(i)].open(server.port(), source.constData());
        // The first letter of "GET", so the request line stays unfinished. The connections live in
        // `slow` until the function returns, and so stay open through all timed fetches.
        slow[size_t(i)].send("G");
    }
    double slowest = 0;
    int failed = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // Fetched from an address that no slow client uses, so that their connections do not count
        // against this one in a limit per address.
        failed += statusOf(rawGet(server.port(), feedTarget, "127.0.2.1")) != 200;
        slowest = std::max(slowest, seconds(timer));
    }
    state.counters["slowest_feed_s"] = slowest;
    state.counters["failed"] = failed;
}
BENCHMARK(BM_feedPastSlowClients)
    ->Args({15, 1})
    ->Args({200, 20})
    ->Args({1100, 9})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);

// Debian's nginx-light serving the same feed file on loopback, with a config of its own: the
// anchor for requests per second.
class Nginx {
public:
    // Writes the feed and a config into the temporary folder, starts nginx on an unused port and
    // returns true only once it has served the feed.
    bool start(const QByteArray& feed, int workers)
    {
        if (!folder.isValid() || !QFile::exists(program))
            return false;
        QDir(folder.path()).mkpath("root");
        QFile file(folder.filePath("root/QuestFeed.php"));
        if (!file.open(QIODevice::WriteOnly) || file.write(feed) != feed.size())
            return false;
        // Closing writes out what QFile still buffers, so nginx finds the whole file.
        file.close();
        port = ServerProcess::unusedPort();
        // "daemon off" keeps nginx in the process started here, so the destructor can end it. Run
        // as root, the workers would switch to another user, who may not enter the temporary
        // folder, hence "user root". The limit of 100000 requests a connection is far above the
        // 400 a client sends, so nginx does not close one midway.
        const QByteArray config =
            QByteArray(geteuid() == 0 ? "user root;\n" : "") + "worker_processes " +
            QByteArray::number(workers) + ";\ndaemon off;\nmaster_process on;\npid " +
            folder.filePath("nginx.pid").toUtf8() + ";\nerror_log " +
            folder.filePath("error.log").toUtf8() +
            ";\nevents { worker_connections 4096; }\n"
            "http { access_log " +
            folder.filePath("access.log").toUtf8() +
            "; keepalive_requests 100000; types { } default_type text/xml;\n"
            "  client_body_temp_path " +
            folder.filePath("tmp").toUtf8() +
            "; server { listen 127.0.0.1:" + QByteArray::number(port) + "; root " +
            folder.filePath("root").toUtf8() + "; location / { } } }\n";
        QFile conf(folder.filePath("nginx.conf"));
        if (!conf.open(QIODevice::WriteOnly) || conf.write(config) != config.size())
            return false;
        conf.close();
        process.start(program, {"-p", folder.path(), "-c", folder.filePath("nginx.conf"), "-e",
                                folder.filePath("error.log")});
        if (!process.waitForStarted(5000))
            return false;
        // A started process may not be listening yet, so the feed is asked for until it comes: up
        // to 100 tries with 50 ms between them. A config nginx refuses also ends here, with false.
        for (int i = 0; i < 100; ++i) {
            if (statusOf(rawGet(port, feedTarget)) == 200)
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    ~Nginx()
    {
        // Asks nginx to end and kills it if it has not after 3 seconds. The last wait collects the
        // killed process before the members are destroyed.
        process.terminate();
        if (!process.waitForFinished(3000))
            process.kill();
        process.waitForFinished(3000);
    }
    int port = 0;

private:
    const QString program = QStringLiteral("/usr/sbin/nginx");
    // Declared before `process`, so destroyed after it: the folder is removed when nginx no longer
    // uses its files.
    QTemporaryDir folder;
    QProcess process;
};

// One client of a load: GETs of the feed, on one kept-alive connection or a fresh one each.
class FeedClient {
public:
    FeedClient(int port, bool keepAlive) : port(port), keepAlive(keepAlive) {}
    ~FeedClient() { closeSocket(); }

    // True only for a whole 200 answer with a Content-Length. Every failure closes the socket, so
    // the next call starts on a fresh connection instead of reading the rest of a broken answer.
    bool fetch()
    {
        if (fd < 0 && !connectSocket())
            return false;
        static const std::string request =
            "GET " + feedTarget.toStdString() + " HTTP/1.1\r\nHost: bench\r\n";
        // `request` stops after the Host line; the blank line that ends the headers is added here,
        // after "Connection: close" if the connection is not kept.
        const std::string message = request + (keepAlive ? "\r\n" : "Connection: close\r\n\r\n");
        // Without MSG_NOSIGNAL, sending to a connection the server has closed would raise SIGPIPE
        // and end the whole benchmark. A partial send counts as a failure.
        if (::send(fd, message.data(), message.size(), MSG_NOSIGNAL) != ssize_t(message.size()))
            return fail();
        // Headers, then the body by its stated length.
        std::string got;
        size_t headerEnd = std::string::npos;
        size_t length = 0;
        char buffer[64 * 1024];
        for (;;) {
            if (headerEnd == std::string::npos) {
                headerEnd = got.find("\r\n\r\n");
                if (headerEnd != std::string::npos) {
                    // The status code follows the nine characters of "HTTP/1.1 ", hence position
                    // 9.
                    const size_t at = lowerFind(got, "content-length:");
                    if (at == std::string::npos || got.compare(9, 3, "200") != 0)
                        return fail();
                    // 15 is the length of "content-length:"; strtoull skips the blank after it.
                    length = std::strtoull(got.c_str() + at + 15, nullptr, 10);
                }
            }
            // The 4 is the blank line's "\r\n\r\n": with headers ending at 180 and a body of
            // 20000, the answer is whole at 20184 bytes.
            if (headerEnd != std::string::npos && got.size() >= headerEnd + 4 + length)
                break;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            // 0 means the server closed before the answer was whole, a negative value an error.
            if (n <= 0)
                return fail();
            got.append(buffer, size_t(n));
        }
        if (!keepAlive)
            closeSocket();
        return true;
    }

private:
    static size_t lowerFind(const std::string& text, const char* lower)
    {
        // Header names may come in any case. Lowering keeps the length, so a position found in the
        // copy holds in the original.
        std::string copy = text;
        std::transform(copy.begin(), copy.end(), copy.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        return copy.find(lower);
    }
    bool connectSocket()
    {
        // If this fails, `fd` is -1 and the connect below fails too, so one check covers both.
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return fail();
        return true;
    }
    bool fail()
    {
        closeSocket();
        return false;
    }
    void closeSocket()
    {
        if (fd >= 0)
            ::close(fd);
        // Marks the socket as closed. Closing the old number twice could hit a socket another
        // thread has since been given.
        fd = -1;
    }
    int port;
    bool keepAlive;
    int fd = -1;
};

// Requests a second from `clients` at once, each making `each` requests; failures counted.
// `meanwhile` runs on this thread until they are done (reading a server's log).
double requestsPerSecond(int port, bool keepAlive, int clients, int each, int& failed,
                         const std::function<void()>& meanwhile)
{
    std::atomic<int> failures{0};
    std::atomic<int> finished{0};
    QElapsedTimer timer;
    // Starts before the threads do and is read after the joins, so connecting counts in the rate.
    timer.start();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&] {
            FeedClient client(port, keepAlive);
            for (int i = 0; i < each; ++i)
                failures += !client.fetch();
            ++finished;
        });
    // `meanwhile` has to return often, as `finished` is looked at only between calls. A call that
    // sleeps 20 ms can add about that much to the time.
    while (finished < clients)
        meanwhile();
    for (std::thread& thread : threads)
        thread.join();
    failed += failures;
    // Counts requests made, failed or not, so read it together with `failed`: 50 clients with 400
    // each in 2 seconds give 10000.
    return double(clients) * each / seconds(timer);
}

int serverThreads()
{
    // hardware_concurrency may return 0 when the count is unknown, which becomes 2 here; 16 cores
    // become 8.
    return int(std::clamp(std::thread::hardware_concurrency(), 2u, 8u));
}

// Feed requests a second at concurrency 50, kept alive or not, beside nginx on the same file.
void BM_feedRequestsPerSecond(benchmark::State& state)
{
    const bool keepAlive = state.range(0) != 0;
    QuestServerProcess server;
    Nginx nginx;
    if (!startServer(server) || !nginx.start(feedXml(), serverThreads())) {
        state.SkipWithError("no server or no nginx");
        return;
    }
    // 50 clients make 20000 requests a round when kept alive, 5000 when each needs its own
    // connection.
    const int each = keepAlive ? 400 : 100;
    double ours = 0;
    double theirs = 0;
    int failed = 0;
    // The server's log is read meanwhile, or its pipe fills and stops it; nginx logs to a file.
    const auto readLog = [&] {
        server.waitForRequest(QStringLiteral("\x01"), 20);
        server.requests();
    };
    const auto idle = [] { QThread::msleep(20); };
    for (auto _ : state) {
        // The servers take turns, and the best round of each is kept, so one disturbed round does
        // not decide the ratio.
        ours =
            std::max(ours, requestsPerSecond(server.port(), keepAlive, 50, each, failed, readLog));
        theirs = std::max(theirs, requestsPerSecond(nginx.port, keepAlive, 50, each, failed, idle));
    }
    state.counters["larkway_req_s"] = ours;
    state.counters["nginx_req_s"] = theirs;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
    state.counters["failed"] = failed;
}
BENCHMARK(BM_feedRequestsPerSecond)
    ->ArgName("keepAlive")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// One client, one kept-alive connection: the time of a request from send to the whole answer.
void BM_keptAliveRequest(benchmark::State& state)
{
    QuestServerProcess server;
    Nginx nginx;
    if (!startServer(server) || !nginx.start(feedXml(), serverThreads())) {
        state.SkipWithError("no server or no nginx");
        return;
    }
    const auto latency = [](int port) {
        FeedClient client(port, true);
        // Opens the connection before the timer starts, so the 200 timed requests hold no connect.
        client.fetch();
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 200; ++i)
            client.fetch();
        // The mean in milliseconds: 0.05 seconds for 200 requests are 0.25 ms each.
        return seconds(timer) / 200 * 1000;
    };
    double ours = 0;
    double theirs = 0;
    for (auto _ : state) {
        ours = latency(server.port());
        server.requests();
        theirs = latency(nginx.port);
    }
    state.counters["larkway_ms"] = ours;
    state.counters["nginx_ms"] = theirs;
}
BENCHMARK(BM_keptAliveRequest)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// 10,000 idle connections (from 100 addresses, under the per-address limit), then a feed.
void BM_idleConnections(benchmark::State& state)
{
    QuestServerProcess server;
    if (!startServer(server)) {
        state.SkipWithError("no server");
        return;
    }
    const int connections = int(state.range(0));
    double memory = 0;
    int failed = 0;
    for (auto _ : state) {
        std::vector<RawConnection> idle(static_cast<size_t>(connections));
        for (int i = 0; i < connections; ++i) {
            const QByteArray source = "127.0." + QByteArray::number(10 + i / 100 / 250) + "." +
                                      QByteArray::number(1 + (i / 100) % 250);
            failed += !idle[size_t(i)].open(server.port(), source.constData());
        }
        // Gives the server time to take in the connections before it is asked and measured.
        QThread::msleep(500);
        failed += statusOf(rawGet(server.port(), feedTarget, "127.0.9.1")) != 200;
        // Read while `idle` still holds the connections open; they close at the end of the round.
        memory = residentMiB(server.processId());
    }
    state.counters["server_MiB"] = memory;
    state.counters["failed"] = failed;
}
BENCHMARK(BM_idleConnections)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // Thousands of client sockets of its own.
    rlimit files{};
    // Raises the soft limit on open files to the hard one, which needs no privileges. Processes
    // started later inherit it, so this comes before any server is started.
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
