// The quest server under load and attack: huge, slow and many clients, full disks, long names.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <poll.h>
#include <sys/socket.h>

#include <vector>

#include "common/QuestServerProcess.h"
#include "common/RawHttp.h"

namespace {

constexpr qint64 cap = 32 * 1024 * 1024;

QByteArray photo(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131) ^ (i >> 9));
    return bytes;
}

// Everything under `folder`, as paths relative to it.
QStringList filesUnder(const QString& folder)
{
    QStringList found;
    QDir dir(folder);
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        found << entry.fileName();
        if (entry.isDir())
            for (const QString& inner : filesUnder(entry.filePath()))
                found << entry.fileName() + QLatin1Char('/') + inner;
    }
    return found;
}

QByteArray htmlEscaped(const QString& text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;")).toUtf8();
}

} // namespace

class TestQuestServer : public QObject {
    Q_OBJECT

    QuestServerProcess* server = nullptr;

    void startServer(qint64 fileSizeLimit = 0)
    {
        delete server;
        server = new QuestServerProcess;
        if (fileSizeLimit > 0)
            server->limitFileSize(fileSizeLimit);
        QVERIFY2(server->start(), qPrintable(server->error()));
        QVERIFY(server->writeFeed(QStringLiteral("demo"), "<QuestFeed/>\n"));
    }

    int feedStatus(const char* source = "127.0.0.1")
    {
        return statusOf(rawGet(server->port(), "/QuestFeed.php?eventID=demo", source));
    }

private slots:
    void init() { startServer(); }
    void cleanup()
    {
        delete server;
        server = nullptr;
    }

    void uploadsOverTheCapAreRefusedAndNothingKept_data()
    {
        QTest::addColumn<bool>("chunked");
        QTest::newRow("chunked, no length said") << true;
        QTest::newRow("length said") << false;
    }

    void uploadsOverTheCapAreRefusedAndNothingKept()
    {
        QFETCH(bool, chunked);
        RawConnection connection;
        QVERIFY(connection.open(server->port()));
        const QByteArray boundary = "b0undary";
        const QByteArray head = "--" + boundary +
                                "\r\nContent-Disposition: form-data; name=\"userfile\"; "
                                "filename=\"p.jpg\"\r\n\r\n";
        QByteArray request = "POST /QuestPics/PicUpload.php?eventID=demo&chlgID=1&teamName=Owls "
                             "HTTP/1.1\r\nHost: x\r\n"
                             "Content-Type: multipart/form-data; boundary=" +
                             boundary + "\r\n";
        request += chunked ? QByteArray("Transfer-Encoding: chunked\r\n\r\n")
                           : "Content-Length: " + QByteArray::number(2 * cap) + "\r\n\r\n";
        QVERIFY(connection.send(request));
        // Twice the cap, sent for as long as the server reads, stopped by its answer.
        const QByteArray piece = photo(1024 * 1024);
        const QByteArray chunk =
            chunked ? QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n" : piece;
        const QByteArray answer = connection.sendUntilAnswered(
            chunked ? QByteArray::number(head.size(), 16) + "\r\n" + head + "\r\n" : head, chunk,
            2 * cap);
        QCOMPARE(statusOf(answer), 413);
        QVERIFY2(filesUnder(server->uploadsPath()).isEmpty(),
                 qPrintable(filesUnder(server->uploadsPath()).join(QLatin1Char(' '))));
        QCOMPARE(feedStatus(), 200);
    }

    void slowClientsLeaveFeedsAnswered_data()
    {
        QTest::addColumn<int>("connections");
        QTest::addColumn<int>("addresses");
        QTest::newRow("15 from one address") << 15 << 1;
        QTest::newRow("200 from many") << 200 << 20;
    }

    void slowClientsLeaveFeedsAnswered()
    {
        QFETCH(int, connections);
        QFETCH(int, addresses);
        std::vector<RawConnection> slow(static_cast<size_t>(connections));
        for (int i = 0; i < connections; ++i) {
            const QByteArray source = "127.0.1." + QByteArray::number(1 + i % addresses);
            QVERIFY(slow[size_t(i)].open(server->port(), source.constData()));
            // The first byte of a request line, and no more for now.
            QVERIFY(slow[size_t(i)].send("G"));
        }
        QTest::qWait(300);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(feedStatus("127.0.1.1"), 200);
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
        // A slow client is still served once its request is whole.
        QVERIFY(slow.front().send("ET /QuestFeed.php?eventID=demo HTTP/1.1\r\nHost: x\r\n"
                                  "Connection: close\r\n\r\n"));
        QCOMPARE(statusOf(slow.front().readAll()), 200);
    }

    void connectionsOverTheAddressLimitAreTurnedAway()
    {
        const int limit = 128;
        std::vector<RawConnection> crowd(limit + 8);
        for (RawConnection& connection : crowd)
            QVERIFY(connection.open(server->port(), "127.0.2.1"));
        QTest::qWait(500);
        int turnedAway = 0;
        for (RawConnection& connection : crowd)
            turnedAway += statusOf(connection.readAll(10)) == 503;
        QCOMPARE(turnedAway, 8);
        QCOMPARE(feedStatus("127.0.2.2"), 200);
    }

    void slowRequestHeadersAreCutOffAtTheirDeadline()
    {
        RawConnection connection;
        QVERIFY(connection.open(server->port()));
        QElapsedTimer timer;
        timer.start();
        bool closed = false;
        // A byte a second, never a whole line.
        while (!closed && timer.elapsed() < 20000)
            closed = !connection.send("X") || connection.closedWithin(1000);
        QVERIFY(closed);
        QVERIFY2(timer.elapsed() < 15000, qPrintable(QString::number(timer.elapsed())));
    }

    void teamNamesAreStoredAndListedUnderTheirName_data()
    {
        QTest::addColumn<QString>("team");
        QTest::newRow("24 CJK characters") << QString(24, QChar(0x732B));
        QString owls;
        for (int i = 0; i < 17; ++i)
            owls += QString::fromUcs4(U"\U0001F989");
        QTest::newRow("17 emoji") << owls;
        QTest::newRow("255 bytes") << QStringLiteral("a") + QString(127, QChar(0xE9));
        QTest::newRow("markup and a path") << QStringLiteral("<b>Blue</b> & '../Gold'");
        QTest::newRow("empty") << QString();
    }

    void teamNamesAreStoredAndListedUnderTheirName()
    {
        QFETCH(QString, team);
        const QByteArray picture = photo(20000);
        RawConnection connection;
        QVERIFY(connection.open(server->port()));
        QVERIFY(connection.send(
            uploadRequest(QStringLiteral("demo"), QStringLiteral("7"), team, picture)));
        const QByteArray answer = connection.readAll();
        QCOMPARE(statusOf(answer), 200);

        const QStringList teams = QDir(server->uploadsPath() + QStringLiteral("/demo"))
                                      .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(teams.size(), 1);
        QVERIFY(teams.first().toUtf8().size() <= 200);
        QFile stored(server->uploadsPath() + QStringLiteral("/demo/") + teams.first() +
                     QStringLiteral("/7.jpg"));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), picture);

        const QByteArray page = bodyOf(rawGet(server->port(), "/uploads"));
        QVERIFY2(page.contains("<h3>Team " + htmlEscaped(team) + "</h3>"), page.constData());
        QVERIFY(!page.contains("<b>Blue"));
    }

    void longNamesThatShareTheirStartStayApart()
    {
        const QString start(100, QChar(0x732B));
        for (const QString& team : {start + QStringLiteral("A"), start + QStringLiteral("B")}) {
            RawConnection connection;
            QVERIFY(connection.open(server->port()));
            QVERIFY(connection.send(
                uploadRequest(QStringLiteral("demo"), QStringLiteral("1"), team, photo(100))));
            QCOMPARE(statusOf(connection.readAll()), 200);
        }
        QCOMPARE(QDir(server->uploadsPath() + QStringLiteral("/demo"))
                     .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                     .size(),
                 2);
    }

    void aFailedWriteLeavesNothingBehind()
    {
        startServer(1024 * 1024);
        RawConnection big;
        QVERIFY(big.open(server->port()));
        QVERIFY(big.send(uploadRequest(QStringLiteral("demo"), QStringLiteral("1"),
                                       QStringLiteral("Owls"), photo(2 * 1024 * 1024))));
        QCOMPARE(statusOf(big.readAll()), 500);
        QVERIFY2(filesUnder(server->uploadsPath()).isEmpty(),
                 qPrintable(filesUnder(server->uploadsPath()).join(QLatin1Char(' '))));

        RawConnection small;
        QVERIFY(small.open(server->port()));
        QVERIFY(small.send(uploadRequest(QStringLiteral("demo"), QStringLiteral("1"),
                                         QStringLiteral("Owls"), photo(1000))));
        QCOMPARE(statusOf(small.readAll()), 200);
        QCOMPARE(filesUnder(server->uploadsPath()),
                 QStringList({"demo", "demo/Owls", "demo/Owls/1.jpg"}));
    }
};

QTEST_GUILESS_MAIN(TestQuestServer)
#include "tst_questserver.moc"
