// The quest server under load and attack: huge, slow and many clients, full disks, long names,
// borrowed team names, https.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <poll.h>
#include <sys/socket.h>

#include <vector>

#include "common/QuestServerProcess.h"
#include "common/RawHttp.h"
#include "platform/Http.h"
#include "platform/Settings.h"

namespace {

// 32 MiB, or 33554432 bytes: the size above which the server is expected to refuse an upload with
// 413. The over-cap test announces or sends up to twice this, 67108864 bytes.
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
    // A folder is listed before its contents, and hidden entries count, so leftovers such as
    // `.team-key` or `.upload.…part` cannot slip past a check for emptiness. A folder that does
    // not exist gives an empty list as well.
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
    // toHtmlEscaped() leaves the apostrophe alone, while the page under test writes it as &#39;.
    // The replacement has to come second: done first, its ampersand would itself be escaped to
    // &amp;#39;.
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;")).toUtf8();
}

} // namespace

// Each test talks to a real server process over loopback sockets and then looks at the status, the
// answer's text and the files left under the uploads folder. The class owns `server`: init()
// starts a plain one, and a test that needs other options deletes it and puts its own in the same
// pointer, so that cleanup() ends whichever is current.
class TestQuestServer : public QObject {
    Q_OBJECT

    QuestServerProcess* server = nullptr;

    // Replaces the current server with a fresh one that has the feed `demo`. A limit of 0 means
    // that no file size limit is set; a positive one is handed over before start(). The QVERIFY
    // macros return from this helper alone, and when it runs from init(), Qt Test then skips the
    // test function.
    void startServer(qint64 fileSizeLimit = 0)
    {
        delete server;
        server = new QuestServerProcess;
        if (fileSizeLimit > 0)
            server->limitFileSize(fileSizeLimit);
        QVERIFY2(server->start(), qPrintable(server->error()));
        QVERIFY(server->writeFeed(QStringLiteral("demo"), "<QuestFeed/>\n"));
    }

    // Status of a plain feed request, used as a sign that the server still works after a test has
    // strained it. `source` is the loopback address the client comes from, which matters because
    // connections are limited per address.
    int feedStatus(const char* source = "127.0.0.1")
    {
        return statusOf(rawGet(server->port(), "/QuestFeed.php?eventID=demo", source));
    }

private slots:
    void init() { startServer(); }
    void cleanup()
    {
        // The pointer is cleared because startServer() deletes whatever it holds, and a second
        // delete of the same object would be undefined.
        delete server;
        server = nullptr;
    }

    void uploadsOverTheCapAreRefusedAndNothingKept_data()
    {
        // With a stated length the server can tell from the headers that the body is too big. A
        // chunked body announces no total, so the excess comes to light only by counting what
        // arrives.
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
        QByteArray request = "POST /QuestPics/PicUpload.php?eventID=demo&chlgID=1&teamName=Owls"
                             "&teamKey=k "
                             "HTTP/1.1\r\nHost: x\r\n"
                             "Content-Type: multipart/form-data; boundary=" +
                             boundary + "\r\n";
        request += chunked ? QByteArray("Transfer-Encoding: chunked\r\n\r\n")
                           : "Content-Length: " + QByteArray::number(2 * cap) + "\r\n\r\n";
        QVERIFY(connection.send(request));
        // Twice the cap, sent for as long as the server reads, stopped by its answer.
        const QByteArray piece = photo(1024 * 1024);
        // A chunk is its size in hex, a line break, the data and another line break: the 1 MiB
        // piece goes out as "100000", then 1048576 bytes. With a stated length the same bytes go
        // out bare.
        const QByteArray chunk =
            chunked ? QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n" : piece;
        const QByteArray answer = connection.sendUntilAnswered(
            chunked ? QByteArray::number(head.size(), 16) + "\r\n" + head + "\r\n" : head, chunk,
            2 * cap);
        QCOMPARE(statusOf(answer), 413);
        // Not even the event's folder may exist afterwards, nor a hidden partial file. The list is
        // joined into the failure message so that a leftover is named.
        QVERIFY2(filesUnder(server->uploadsPath()).isEmpty(),
                 qPrintable(filesUnder(server->uploadsPath()).join(QLatin1Char(' '))));
        QCOMPARE(feedStatus(), 200);
    }

    void slowClientsLeaveFeedsAnswered_data()
    {
        QTest::addColumn<int>("connections");
        QTest::addColumn<int>("addresses");
        // The first row crowds a single address; the second spreads 200 connections over 20
        // addresses, ten on each. Both stay below the 128 per address that
        // connectionsOverTheAddressLimitAreTurnedAway() expects, so no slow client should be
        // dropped for its number.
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
        // 136 connections, eight more than the limit, all from one address. The vector keeps them
        // open until the test ends, so the places stay occupied while the last request is made.
        std::vector<RawConnection> crowd(limit + 8);
        for (RawConnection& connection : crowd)
            QVERIFY(connection.open(server->port(), "127.0.2.1"));
        QTest::qWait(500);
        int turnedAway = 0;
        for (RawConnection& connection : crowd)
            turnedAway += connection.closedWithin(10);
        // closedWithin() adds 1 for each connection the server has closed. Exactly 8 means that
        // the excess was turned away and the 128 within the limit were left alone. The feed
        // request after it comes from another address, showing that the limit is not shared
        // between addresses.
        QCOMPARE(turnedAway, 8);
        QCOMPARE(feedStatus("127.0.2.2"), 200);
    }

    void aSecondServerOnTheSamePortRefusesToStart()
    {
        QProcess second;
        // The second process gets the first one's port and root. It must give up by itself within
        // 10 seconds with exit code 1, and the first must go on answering.
        second.start(QuestServerProcess::program(),
                     {"--port", QString::number(server->port()), "--root", server->root()});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 1);
        const QString said = QString::fromUtf8(second.readAllStandardError());
        // The space after the number makes the whole port match: "port 80 " is not found in "port
        // 8080 is in use".
        QVERIFY2(said.contains(QStringLiteral("port %1 ").arg(server->port())) &&
                     said.contains("in use"),
                 qPrintable(said));
        QCOMPARE(feedStatus(), 200);
    }

    // The first key to upload for a team name holds it, whichever way its letters are composed.
    void aTeamNameBelongsToTheFirstKey()
    {
        // The same visible name in two spellings: é as the single code point U+00E9, and as a
        // plain e followed by the combining accent U+0301. Their UTF-8 bytes differ, so comparing
        // raw bytes would take them for two teams.
        const QString composed = QStringLiteral("Caf\u00e9");
        const QString decomposed = QStringLiteral("Cafe\u0301");
        // Uploads over a connection of its own and returns the whole answer. The checks are left
        // to the callers, because QVERIFY returns without a value and so does not fit in a lambda
        // that returns one.
        const auto send = [this](const QString& team, const QByteArray& key) {
            RawConnection connection;
            connection.open(server->port());
            connection.send(
                uploadRequest(QStringLiteral("demo"), QStringLiteral("1"), team, photo(500), key));
            return connection.readAll();
        };
        QCOMPARE(statusOf(send(composed, "aaaa")), 200);
        QCOMPARE(statusOf(send(decomposed, "aaaa")), 200);
        const QByteArray taken = send(decomposed, "bbbb");
        QCOMPARE(statusOf(taken), 403);
        QVERIFY2(bodyOf(taken).contains("already taken by another phone"), taken.constData());
        // A missing key does not open a name that is held; it is refused like a wrong one. The
        // next line shows that the refused key "bbbb" is not barred as such: it may still claim a
        // free name.
        QCOMPARE(statusOf(send(composed, {})), 403);
        QCOMPARE(statusOf(send(QStringLiteral("Owls"), "bbbb")), 200);
        // Both spellings ended up in one folder, named after the composed form: é is C3 A9 in
        // UTF-8, hence Caf%C3%A9. The refused uploads added no folder.
        QCOMPARE(QDir(server->uploadsPath() + "/demo").entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList({"Caf%C3%A9", "Owls"}));
        // Only a digest of the key is kept.
        QFile kept(server->uploadsPath() + "/demo/Owls/.team-key");
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QVERIFY(!kept.readAll().contains("bbbb"));
        QVERIFY(!server->requests().join('\n').contains("teamKey"));
    }

    void aCutOffFormSaysSoAndKeepsNothing()
    {
        RawConnection connection;
        QVERIFY(connection.open(server->port()));
        // The part is opened but the closing boundary line never comes. Content-Length matches the
        // bytes sent, so the HTTP request itself is whole and the server has to notice the gap in
        // the form rather than wait for more data.
        const QByteArray body = "--b0undary\r\nContent-Disposition: form-data; name=\"userfile\"; "
                                "filename=\"p.jpg\"\r\n\r\n" +
                                photo(3000);
        QVERIFY(connection.send(
            "POST /QuestPics/PicUpload.php?eventID=demo&chlgID=1&teamName=Owls&teamKey=k "
            "HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=b0undary\r\n"
            "Content-Length: " +
            QByteArray::number(body.size()) + "\r\n\r\n" + body));
        const QByteArray answer = connection.readAll();
        QCOMPARE(statusOf(answer), 400);
        QVERIFY2(bodyOf(answer).contains("cut off"), answer.constData());
        QVERIFY(filesUnder(server->uploadsPath()).isEmpty());
    }

    void partialFilesOfADeadServerGoAtStart()
    {
        // The server made by init() is already running, so a new one is created but not yet
        // started. That gives a root in which the leftovers can be planted before start() has its
        // chance to clear them.
        delete server;
        server = new QuestServerProcess;
        const QString team = server->uploadsPath() + "/demo/Owls";
        QVERIFY(QDir().mkpath(team));
        // No process has this id (above the kernel's largest).
        const QStringList parts{server->uploadsPath() + "/.upload.larkway-99999999-1.part",
                                team + "/1.title.larkway-99999999-2.part"};
        for (const QString& part : parts) {
            QFile file(part);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY2(server->start(), qPrintable(server->error()));
        // The partial files are gone from the top folder and from the team's folder, while the
        // folders themselves stay.
        QCOMPARE(filesUnder(server->uploadsPath()), QStringList({"demo", "demo/Owls"}));
    }

    void photosAreCachedByTheirTag()
    {
        RawConnection connection;
        QVERIFY(connection.open(server->port()));
        QVERIFY(connection.send(uploadRequest(QStringLiteral("demo"), QStringLiteral("1"),
                                              QStringLiteral("Owls"), photo(5000))));
        QCOMPARE(statusOf(connection.readAll()), 200);
        const QByteArray answer = rawGet(server->port(), "/uploads/demo/Owls/1.jpg");
        QCOMPARE(statusOf(answer), 200);
        // A year in seconds, 365 × 86400 = 31536000.
        QVERIFY(answer.contains("Cache-Control: private, max-age=31536000, immutable\r\n"));
        // The capture includes the double quotes, since they are part of an entity tag and have to
        // be sent back in If-None-Match. The failure message is cut to 400 bytes to keep the photo
        // out of it.
        const QRegularExpressionMatch tag =
            QRegularExpression("ETag: (\"[^\"]+\")\r\n").match(QString::fromLatin1(answer));
        QVERIFY2(tag.hasMatch(), answer.left(400).constData());
        RawConnection again;
        QVERIFY(again.open(server->port()));
        QVERIFY(again.send("GET /uploads/demo/Owls/1.jpg HTTP/1.1\r\nHost: x\r\nIf-None-Match: " +
                           tag.captured(1).toLatin1() + "\r\nConnection: close\r\n\r\n"));
        QCOMPARE(statusOf(again.readAll()), 304);
    }

    // A name or title that finds no room refuses the whole upload (a tmpfs of 1 MiB, nearly
    // filled by the photo).
    void aFullDiskRefusesThePhotoWithItsNames()
    {
        // With 4096-byte pages the file system holds 256 of them, and the photo of 254 * 4096 -
        // 100 = 1040284 bytes takes 254. Too little is left for the files that go with it. The
        // team name is 240 bytes in UTF-8, more than the 200 that a folder name may take in these
        // tests, and a title is sent too.
        QTemporaryDir mountPoint;
        QProcess mount;
        mount.start("mount", {"-t", "tmpfs", "-o", "size=1m", "tmpfs", mountPoint.path()});
        // Mounting usually needs root rights, so an ordinary run skips here instead of failing.
        if (!mount.waitForFinished() || mount.exitCode() != 0)
            QSKIP("no tmpfs can be mounted here; aFailedWriteLeavesNothingBehind covers a "
                  "failed write");
        delete server;
        server = new QuestServerProcess(mountPoint.path());
        QVERIFY2(server->start(), qPrintable(server->error()));
        RawConnection connection;
        QVERIFY(connection.open(server->port()));
        QVERIFY(connection.send(uploadRequest(QStringLiteral("demo"), QStringLiteral("9"),
                                              QString(120, QChar(0xE9)), photo(254 * 4096 - 100),
                                              testTeamKey, QStringLiteral("Human Pyramid"))));
        const QByteArray answer = connection.readAll();
        QCOMPARE(statusOf(answer), 507);
        QVERIFY2(bodyOf(answer).contains("nothing was stored"), answer.constData());
        // The order matters: the files are listed while the tmpfs is still mounted, then the
        // server is stopped so that it does not keep the mount busy, and then comes the unmount.
        // The comparison is last because a failing QCOMPARE returns at once and would leave the
        // mount behind.
        const QStringList left = filesUnder(server->uploadsPath());
        delete server;
        server = nullptr;
        QProcess::execute("umount", {mountPoint.path()});
        QCOMPARE(left, QStringList());
    }

    // The app's own client over https, trusting a certificate authority made here.
    void httpsWithAPrivateAuthority()
    {
        QTemporaryDir keys;
        // Runs certtool inside the temporary folder, so the bare file names in its arguments refer
        // to files there. It is true only for a finished run with exit code 0.
        const auto run = [&](const QStringList& arguments) {
            QProcess certtool;
            certtool.setWorkingDirectory(keys.path());
            certtool.start("certtool", arguments);
            return certtool.waitForFinished(20000) && certtool.exitCode() == 0;
        };
        const auto file = [&](const QString& name, const QByteArray& text) {
            QFile out(keys.filePath(name));
            return out.open(QIODevice::WriteOnly) && out.write(text) == text.size();
        };
        QVERIFY(file("ca.tmpl", "cn = Larkway test authority\nca\ncert_signing_key\n"
                                "expiration_days = 2\n"));
        QVERIFY(file("server.tmpl", "cn = 127.0.0.1\nip_address = 127.0.0.1\ntls_www_server\n"
                                    "encryption_key\nsigning_key\nexpiration_days = 2\n"));
        QVERIFY(run({"--generate-privkey", "--key-type", "ecdsa", "--outfile", "ca.key"}));
        QVERIFY(run({"--generate-self-signed", "--load-privkey", "ca.key", "--template", "ca.tmpl",
                     "--outfile", "ca.pem"}));
        QVERIFY(run({"--generate-privkey", "--key-type", "ecdsa", "--outfile", "server.key"}));
        QVERIFY(run({"--generate-certificate", "--load-privkey", "server.key",
                     "--load-ca-certificate", "ca.pem", "--load-ca-privkey", "ca.key", "--template",
                     "server.tmpl", "--outfile", "server.pem"}));
        delete server;
        server = new QuestServerProcess;
        QVERIFY2(server->start({"--tls-cert", keys.filePath("server.pem"), "--tls-key",
                                keys.filePath("server.key")}),
                 qPrintable(server->error()));
        QVERIFY(server->writeFeed(QStringLiteral("demo"), "<QuestFeed/>\n"));
        const QUrl feed(server->baseUrl().toString() + "QuestFeed.php?eventID=demo");
        QCOMPARE(feed.scheme(), "https");

        QVERIFY(!Http().get(feed, 1024).completed); // not trusted yet
        // As the app does at start, before its client is made.
        QCOMPARE(Http::trustAuthorities(keys.filePath("ca.pem")), QString());
        Http http;
        const HttpReply reply = http.get(feed, 1024);
        QVERIFY2(reply.completed, qPrintable(reply.error));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, "<QuestFeed/>\n");
        // An empty string means that the authorities were taken, anything else is an error text. A
        // certtool template holds no certificate, so it has to give an error.
        QVERIFY(!Http::trustAuthorities(keys.filePath("ca.tmpl")).isEmpty());

        // The app takes the file as it takes its other settings.
        QSettings config(keys.filePath("larkway.conf"), QSettings::IniFormat);
        config.setValue("caFile", "/from/config.pem");
        // Writes the value to disk now; Settings::load() reads the file by its path while `config`
        // is still alive.
        config.sync();
        // Starts out empty, so variables set on the machine running the test cannot interfere. The
        // three checks add one source at a time: the environment overrides the config file, and
        // the command line overrides both.
        QProcessEnvironment environment;
        environment.insert("LARKWAY_CONFIG", keys.filePath("larkway.conf"));
        QCOMPARE(Settings::load({"larkway"}, environment).caFile, "/from/config.pem");
        environment.insert("LARKWAY_CA_FILE", "/from/environment.pem");
        QCOMPARE(Settings::load({"larkway"}, environment).caFile, "/from/environment.pem");
        QCOMPARE(Settings::load({"larkway", "--ca-file", "/x.pem"}, environment).caFile, "/x.pem");
    }

    void teamNamesAreStoredAndListedUnderTheirName_data()
    {
        QTest::addColumn<QString>("team");
        // Percent-encoding turns each of the 24 three-byte characters into nine, 216 in all, which
        // is past the 200 bytes allowed for a folder name below.
        QTest::newRow("24 CJK characters") << QString(24, QChar(0x732B));
        QString owls;
        // Each emoji is one code point but two QChars and four UTF-8 bytes, so 17 of them make 68
        // bytes, or 204 when percent-encoded. A cut at a fixed number of QChars could split a
        // pair.
        for (int i = 0; i < 17; ++i)
            owls += QString::fromUcs4(U"\U0001F989");
        QTest::newRow("17 emoji") << owls;
        // One byte for the letter and two for each of the 127 accented ones: 1 + 254 = 255.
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
        // One folder directly under the event, also for the name with "../" in it: its slashes
        // must not turn into further levels or lead out of the event's folder.
        QCOMPARE(teams.size(), 1);
        QVERIFY(teams.first().toUtf8().size() <= 200);
        QFile stored(server->uploadsPath() + QStringLiteral("/demo/") + teams.first() +
                     QStringLiteral("/7.jpg"));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), picture);

        const QByteArray page = bodyOf(rawGet(server->port(), "/uploads"));
        // The page has to show the name in full and escaped, even where the folder name had to be
        // made shorter. For the empty name the heading is "Team " with nothing after it.
        QVERIFY2(page.contains("<h3>Team " + htmlEscaped(team) + "</h3>"), page.constData());
        QVERIFY(!page.contains("<b>Blue"));
    }

    void longNamesThatShareTheirStartStayApart()
    {
        // 100 characters of three bytes each make 300 bytes, and the two names differ only in the
        // letter after them. A folder name made by cutting off the end would be the same for both,
        // and the teams' photos would mix.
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
        // Replaces the server from init() with one whose files may not grow past 1 MiB. The 2 MiB
        // photo is far below the upload cap, so it is accepted and then fails while being written:
        // 507, not 413.
        startServer(1024 * 1024);
        RawConnection big;
        QVERIFY(big.open(server->port()));
        QVERIFY(big.send(uploadRequest(QStringLiteral("demo"), QStringLiteral("1"),
                                       QStringLiteral("Owls"), photo(2 * 1024 * 1024))));
        QCOMPARE(statusOf(big.readAll()), 507);
        QVERIFY2(filesUnder(server->uploadsPath()).isEmpty(),
                 qPrintable(filesUnder(server->uploadsPath()).join(QLatin1Char(' '))));

        // The same team and challenge again, now with a photo that fits. It shows that the failed
        // upload neither stopped the server nor left anything that blocks the name.
        RawConnection small;
        QVERIFY(small.open(server->port()));
        QVERIFY(small.send(uploadRequest(QStringLiteral("demo"), QStringLiteral("1"),
                                         QStringLiteral("Owls"), photo(1000))));
        QCOMPARE(statusOf(small.readAll()), 200);
        QCOMPARE(filesUnder(server->uploadsPath()),
                 QStringList({"demo", "demo/Owls", "demo/Owls/.team-key", "demo/Owls/1.jpg"}));
    }
};

// No widgets are used, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestQuestServer)
#include "tst_questserver.moc"
