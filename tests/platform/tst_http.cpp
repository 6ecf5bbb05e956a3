/*
 * Drives the blocking get and head calls, the callback-based post, the connectivity probe and the
 * main-queue timers against small servers started on this machine. A get or head comes back as an
 * HttpReply that tells whether the transfer completed, with the status and body or an error text;
 * post reports the same course through four callbacks run later from the event loop. Two server
 * processes are shared by the tests and must be running before any row is built, because rows
 * contain their addresses.
 */
#include <QtTest>

#include <QThread>

#include "common/QuestServerProcess.h"
#include "common/ServerProcess.h"
#include "platform/Http.h"
#include "platform/Reachability.h"
#include "platform/qt/QtMainQueue.h"

using namespace std::chrono_literals;

namespace {

QUrl closedPort()
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(ServerProcess::unusedPort()));
}

} // namespace

class HttpTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this first and skips the tests when it fails, so the data functions can rely on
    // both servers having a port.
    void initTestCase()
    {
        QVERIFY2(odd.start(), qPrintable(odd.error()));
        QVERIFY2(other.start(), qPrintable(other.error()));
    }

    void getHandsOverTheBodyWhateverTheStatus_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("200") << "/status/200" << 200 << QByteArray("status 200");
        QTest::newRow("404") << "/status/404" << 404 << QByteArray("status 404");
        QTest::newRow("500") << "/status/500" << 500 << QByteArray("status 500");
        QTest::newRow("empty") << "/empty" << 200 << QByteArray();
        // Exactly 1000 bytes against a limit of 1000 still completes, so the cap is inclusive;
        // 1001 bytes appear among the failures below.
        QTest::newRow("at the cap") << "/bytes/1000" << 200 << QByteArray(1000, 'x');
    }

    void getHandsOverTheBodyWhateverTheStatus()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Http http;
        const HttpReply reply = http.get(odd.url(path), 1000);
        // Completed speaks of the transfer, not of the status: a 404 arrives with completed true,
        // its own body and an empty error.
        QVERIFY2(reply.completed, qPrintable(reply.error));
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.body, body);
        QVERIFY(reply.error.isEmpty());
    }

    void failedTransfersHaveNoBody_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<QString>("why");
        QTest::newRow("closed port") << closedPort() << qint64(1000) << "";
        QTest::newRow("declared over the cap")
            << odd.url("/bytes/1001") << qint64(1000) << "larger";
        QTest::newRow("over the logo cap")
            << odd.url(QStringLiteral("/bytes/%1").arg(Http::logoMaxBytes + 1))
            << Http::logoMaxBytes << "larger";
        QTest::newRow("undecodable body") << odd.url("/bad-gzip") << qint64(1000) << "";
        // With no length announced, the limit can only be enforced by counting bytes as they
        // arrive, here up to 1048576.
        QTest::newRow("endless, no length")
            << odd.url("/endless") << qint64(1024 * 1024) << "larger";
    }

    void failedTransfersHaveNoBody()
    {
        QFETCH(QUrl, url);
        QFETCH(qint64, maxBytes);
        QFETCH(QString, why);
        Http http;
        http.setTimeout(30s); // an endless body must end at the cap, long before this
        const HttpReply reply = http.get(url, maxBytes);
        QVERIFY(!reply.completed);
        QVERIFY(reply.body.isEmpty());
        QVERIFY(!reply.error.isEmpty());
        QVERIFY2(reply.error.contains(why), qPrintable(reply.error));
    }

    void aSlowServerTimesOut()
    {
        Http http;
        http.setTimeout(200ms);
        const HttpReply reply = http.get(odd.url("/slow"), 1000);
        QVERIFY(!reply.completed);
        QVERIFY(reply.body.isEmpty());
        QVERIFY2(reply.error.contains("Timed out"), qPrintable(reply.error));
        QVERIFY(!connectedToInternet(http, odd.url("/slow")));
    }

    // Requests that share a deadline end at it, however long the time-out; one asked for after
    // it has passed is never sent.
    void aSharedDeadlineEndsRequestsAtIt()
    {
        Http http;
        http.setTimeout(30s);
        const QDeadlineTimer deadline(300ms);
        QElapsedTimer clock;
        clock.start();
        const HttpReply slow = http.get(odd.url("/slow"), 1000, deadline);
        QVERIFY(!slow.completed);
        QVERIFY2(slow.error.contains("Timed out"), qPrintable(slow.error));
        // The bound sits far above the 300 ms deadline, to allow for a loaded machine, and far
        // below the 30 s time-out, so passing it shows that the deadline ended the request.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        // The request may return just before the timer itself reads as expired; without this wait
        // the next get could still have time left and be sent.
        QTRY_VERIFY(deadline.hasExpired());
        const HttpReply late = http.get(odd.url("/status/200/late"), 1000, deadline);
        QVERIFY(!late.completed);
        QVERIFY(late.body.isEmpty());
        QVERIFY(!connectedToInternet(http, odd.url("/status/200/late"), deadline));
        // A request without the deadline works on the same Http, and its log line marks a point by
        // which the late ones would already have been recorded, so their absence means they were
        // not sent.
        QVERIFY(http.get(odd.url("/status/200/after"), 1000).completed);
        QVERIFY(odd.waitForLine("GET /status/200/after 200"));
        QVERIFY(odd.lines().filter("/late").isEmpty());
    }

    // Redirects are followed only on the same scheme, host and port.
    void redirects_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("completed");
        const QString port = QString::number(other.port());
        QTest::newRow("same server") << "/redirect/same/x" << true;
        QTest::newRow("another host") << "/redirect/host/" + port + "/status/200" << false;
        QTest::newRow("another port") << "/redirect/port/" + port + "/status/200" << false;
        QTest::newRow("a file") << "/redirect/file" << false;
    }

    void redirects()
    {
        QFETCH(QString, path);
        QFETCH(bool, completed);
        Http http;
        http.setTimeout(5s);
        const HttpReply reply = http.get(odd.url(path), 1000);
        QCOMPARE(reply.completed, completed);
        QCOMPARE(reply.body, completed ? QByteArray("status 200") : QByteArray());
        // The other server was never asked: the redirect was refused, not followed and lost.
        QVERIFY(other.lines().filter("/status/200").isEmpty());
    }

    void mainQueueWorkWaitsForTheRequest()
    {
        QtMainQueue queue;
        Http http(&queue);
        QStringList ran;
        queue.after(
            0, [&] { ran << "first"; }, nullptr);
        queue.after(
            0.05, [&] { ran << "second"; }, nullptr);
        const auto dropped = queue.after(
            0.08, [&] { ran << "cancelled"; }, nullptr);
        // At 0.06 s this comes due before the 0.08 s work it cancels, but both are overdue when
        // the request ends; the held work must therefore run in due order, or the cancelled entry
        // would run too.
        queue.after(
            0.06, [&] { queue.cancel(dropped); }, nullptr);
        const HttpReply reply = http.get(odd.url("/pause/150"), 1000);
        QVERIFY(reply.completed);
        // Everything fell due during the request and none of it ran inside it.
        QVERIFY(ran.isEmpty());
        queue.after(
            0, [&] { ran << "after"; }, nullptr);
        QTRY_COMPARE(ran, (QStringList{"first", "second", "after"}));
    }

    // Ending the context at 0.01 s must drop the single shot due at 0.02 s and stop the repeating
    // one. The work queued without a context at 0.05 s is the end mark: once it has run, the
    // dropped work would have had its turn.
    void contextEndsQueuedWork()
    {
        QtMainQueue queue;
        QStringList ran;
        auto screen = std::make_unique<QObject>();
        queue.after(
            0.02, [&] { ran << "after"; }, screen.get());
        queue.every(
            0.01, [&] { ran << "tick"; }, screen.get());
        queue.after(
            0.01, [&] { screen.reset(); }, nullptr);
        queue.after(
            0.05, [&] { ran << "kept"; }, nullptr);
        QTRY_COMPARE(ran.count("kept"), 1);
        QVERIFY(!ran.contains("after"));
        // The first tick may have come before the end; none after it.
        QVERIFY(ran.count("tick") <= 1);
    }

    // Unlike get, for which a 404 is a completed transfer, the probe takes neither 404 nor 500 as
    // a connection.
    void theProbe_data()
    {
        QTest::addColumn<QUrl>("host");
        QTest::addColumn<bool>("connected");
        QTest::newRow("200") << odd.url("/status/200") << true;
        QTest::newRow("404") << odd.url("/status/404") << false;
        QTest::newRow("500") << odd.url("/status/500") << false;
        QTest::newRow("closed port") << closedPort() << false;
    }

    void theProbe()
    {
        QFETCH(QUrl, host);
        QFETCH(bool, connected);
        Http http;
        QCOMPARE(connectedToInternet(http, host), connected);
    }

    void theQuestServerServesAsReachabilityHost()
    {
        QuestServerProcess questServer;
        QVERIFY2(questServer.start(), qPrintable(questServer.error()));
        Http http;
        const HttpReply reply = http.head(questServer.baseUrl());
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.body.isEmpty());
        QVERIFY(connectedToInternet(http, questServer.baseUrl()));
        QVERIFY(questServer.waitForRequest("HEAD / 200"));
    }

    void postReportsLikeAConnectionDelegate_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("200") << odd.url("/echo")
                             << QStringList{"response 200", "data got 4 image/jpeg", "finished"};
        QTest::newRow("error status finishes")
            << odd.url("/echo?status=500")
            << QStringList{"response 500", "data got 4 image/jpeg", "finished"};
        QTest::newRow("closed port") << closedPort() << QStringList{"failed"};
        // Data is noted only when the transfer finishes, so the chunks received before the cut
        // leave no entry here.
        QTest::newRow("endless reply")
            << odd.url("/endless") << QStringList{"response 200", "failed"};
    }

    void postReportsLikeAConnectionDelegate()
    {
        QFETCH(QUrl, url);
        QFETCH(QStringList, events);
        Http http;
        QStringList seen;
        bool onMainThread = true;
        auto note = [&](const QString& event) {
            onMainThread = onMainThread && QThread::currentThread() == thread();
            seen << event;
        };
        // Chunks may be split anywhere, so they are joined and noted as one entry at the end.
        QByteArray data;
        // A failure without a text is noted as "no reason", which matches no row, so an error must
        // come with its reason.
        http.post(url, "image/jpeg", "body",
                  {[&](int status) { note(QStringLiteral("response %1").arg(status)); },
                   [&](const QByteArray& chunk) { data += chunk; },
                   [&] {
                       note("data " + QString::fromUtf8(data));
                       note("finished");
                   },
                   [&](const QString& error) { note(error.isEmpty() ? "no reason" : "failed"); }},
                  nullptr);
        QVERIFY(seen.isEmpty()); // it returned at once
        // An endless reply is cut at the size cap, which takes a while on a loaded machine.
        QTRY_COMPARE_WITH_TIMEOUT(seen, events, 30000);
        QVERIFY(onMainThread);
    }

    // Three uploads run at once. The first loses its context before the event loop turns and must
    // report nothing; the second destroys its context in its response callback and must report
    // nothing more; the third has no context and shows when an endless transfer has had time to
    // fail.
    void uploadRepliesStopWithTheirContext()
    {
        Http http;
        QStringList seen;
        auto gone = std::make_unique<QObject>();
        auto leaves = std::make_unique<QObject>();
        // The callbacks outlive this call, so they copy the name and refer otherwise only to
        // locals of the test.
        const auto delegate = [&](const QString& name, std::unique_ptr<QObject>* context) {
            return HttpDelegate{[&seen, name, context](int) {
                                    seen << name + " response";
                                    if (context)
                                        context->reset(); // the player leaves mid-transfer
                                },
                                [&seen, name](const QByteArray&) { seen << name + " data"; },
                                [&seen, name] { seen << name + " finished"; },
                                [&seen, name](const QString&) { seen << name + " failed"; }};
        };
        http.post(odd.url("/echo"), "image/jpeg", "body", delegate("gone", nullptr), gone.get());
        gone.reset();
        http.post(odd.url("/endless"), "image/jpeg", "body", delegate("leaves", &leaves),
                  leaves.get());
        http.post(odd.url("/endless"), "image/jpeg", "body", delegate("control", nullptr), nullptr);
        QTRY_VERIFY(seen.contains("control failed"));
        // The second upload may run a little behind the third, so late callbacks get time to show
        // up.
        QTest::qWait(100);
        seen.removeAll("control response");
        seen.removeAll("control data");
        seen.removeAll("control failed");
        QCOMPARE(seen, QStringList{"leaves response"});
    }

private:
    // Its request log covers the whole run, so a check that a request is absent needs a path used
    // by no other test, as the one with /late is.
    OddHttpServer odd;
    OddHttpServer other; // where the redirects to elsewhere point
};

QTEST_GUILESS_MAIN(HttpTest)
#include "tst_http.moc"
