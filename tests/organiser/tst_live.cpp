/*
 * Drives a running organiser server over HTTP as phones, the host's board and a browser would, and
 * checks what it stores and shows. init() writes the hunt and starts a server for each test or
 * data row; the helpers at the end of the class send requests and unpack the JSON. Phones post
 * numbered events under a team key, the board posts judgements under the organiser's key, and the
 * leaderboard follows from both. Calling startServer() again within a test keeps the data folder,
 * which shows what survives a restart; cleanup() removes that folder.
 */
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <signal.h>

#include "common/HeadlessBrowser.h"
#include "common/QuestServerProcess.h"
#include "common/RawHttp.h"
#include "common/OrganiserServe.h"
#include "common/ServerProcess.h"

namespace {

// The tests name codes by id and add up these values: 1 and 2 are worth 10 and -3, 3 anything from
// 5 to 15, while 4, 5, 8 and 9 are worth 5, 7, 4 and 6. Codes 6 and 7 give the prizes Cap and Mug.
// There is no code 99, which serves as the unknown one. A value changed here changes the expected
// totals.
const QByteArray hunt = R"(event = "park"
minutes = 60

[[code]]
id = 1
printed = true
category = "points"
points = 10
[[code]]
id = 2
printed = true
category = "points"
points = -3
[[code]]
id = 3
category = "trivia"
title = "Capital"
description = "Which city?"
points = [5, 15]
[[code]]
id = 4
category = "photo"
title = "Fountain"
description = "Your team at the fountain."
points = 5
[[code]]
id = 5
category = "check-in"
title = "Gate"
description = "The old gate."
points = 7
latitude = 51.5
longitude = -0.1
[[code]]
id = 6
printed = true
category = "prize"
prize = "Cap"
[[code]]
id = 7
printed = true
category = "prize"
prize = "Mug"
[[code]]
id = 8
category = "action"
title = "Sing"
description = "Sing a song."
points = 4
[[code]]
id = 9
category = "multiple choice"
title = "Colour"
description = "Which colour?"
points = 6
answers = ["Red", "Blue"]
)";

struct Answer {
    // Stays 0 when no HTTP response came, as after a failed connection or the time limit in
    // send(): the status attribute is then invalid and converts to 0.
    int status = 0;
    QByteArray body;
};

Answer send(const QUrl& base, const QByteArray& target, const QByteArray& body = {},
            bool post = false)
{
    QNetworkAccessManager network;
    // `base` must end in a slash and `target` begin with one, of which one is dropped.
    // fromEncoded() keeps the percent-encoding as the test wrote it.
    QNetworkRequest request(QUrl::fromEncoded(base.toEncoded() + target.mid(1)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    // A body is enough to make it a POST; `post` is for one with an empty body, which would
    // otherwise go out as a GET.
    QNetworkReply* reply =
        post || !body.isEmpty() ? network.post(request, body) : network.get(request);
    // The network access runs on events in this thread, so a local loop waits for the reply. The
    // timer ends the wait after 15 seconds, and a silent server then fails the test instead of
    // hanging it.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    loop.exec();
    Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                  reply->readAll()};
    delete reply;
    return answer;
}

QByteArray batch(const QString& team, const QByteArray& key, const QJsonArray& events)
{
    return QJsonDocument(QJsonObject{{"team", team}, {"teamKey", QString(key)}, {"events", events}})
        .toJson(QJsonDocument::Compact);
}

QJsonObject liveEvent(int seq, const char* kind, int codeId = 0, QJsonObject more = {})
{
    // Overwrites an entry of the same name in `more`. A codeId of 0 is left out altogether, as for
    // the "team" event, which concerns no code.
    more["seq"] = seq;
    more["kind"] = kind;
    if (codeId)
        more["codeId"] = codeId;
    return more;
}

QString utc(qint64 offsetMs = 0)
{
    // Decisions are ordered by this time, so it keeps the milliseconds: two made within one second
    // would otherwise look simultaneous. A negative offset lies in the past.
    return QDateTime::currentDateTimeUtc().addMSecs(offsetMs).toString(Qt::ISODateWithMs);
}

} // namespace

class LiveTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and, in data-driven tests, before each row, so
    // each begins without teams.
    void init()
    {
        QVERIFY(folder.isValid());
        QFile file(folder.filePath("hunt.toml"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(hunt) == hunt.size());
        file.close();
        startServer();
    }

    void cleanup()
    {
        // The server goes first, because its data is in the folder removed next. hunt.toml stays,
        // and init() overwrites it.
        served.reset();
        QDir(folder.filePath("served")).removeRecursively();
    }

    // A batch sent again changes nothing; what the hunt file cannot hold is refused and listed.
    void eventsAreKeptOnceAndRefusalsListed()
    {
        const QByteArray sent =
            batch("Otters", "kA",
                  {liveEvent(1, "team"), liveEvent(2, "scan", 1, {{"points", 10}}),
                   liveEvent(3, "scan", 99),                  // no such code
                   liveEvent(4, "scan", 3, {{"points", 16}}), // above the range
                   liveEvent(5, "scan", 3, {{"points", 4}}),  // below it
                   liveEvent(6, "scan", 1, {{"points", 11}}), // a points code's own value only
                   liveEvent(7, "teleport", 1),               // no such kind
                   liveEvent(8, "approval", 3),               // a decision says what it decided
                   liveEvent(9, "answer", 3, {{"at", "yesterday"}}),
                   liveEvent(10, "answer", 3, {{"answer", 5}}),
                   liveEvent(11, "scan", 3, {{"points", 15}}),
                   liveEvent(12, "answer", 3, {{"answer", "Paris"}})});
        // The same batch goes out twice, and the second answer must equal the first. Events 3 to
        // 10 are refused, so 1, 2, 11 and 12 make the 4 entries of the timeline. `through` is
        // still 12: it counts refused events as dealt with.
        for (int round = 0; round < 2; ++round) {
            const Answer answer = post("/live/events?eventID=park", sent);
            QCOMPARE(answer.status, 200);
            QCOMPARE(
                QJsonDocument::fromJson(answer.body).object(),
                QJsonObject({{"through", 12}, {"refused", QJsonArray({3, 4, 5, 6, 7, 8, 9, 10})}}));
            QCOMPARE(board()["teams"].toArray()[0].toObject()["timeline"].toArray().size(), 4);
            // Only the scan of code 1 counts, for 10. The 15 points of code 3 wait for a judgement
            // of its answer, which is the one pending.
            QCOMPARE(leaderboard(), QJsonArray({QJsonObject{{"team", "Otters"},
                                                            {"points", 10},
                                                            {"pending", 1},
                                                            {"prizes", QJsonArray()}}}));
        }
        // An empty batch tells the phone how far the server has it.
        QCOMPARE(post("/live/events?eventID=park", batch("Otters", "kA", {})).body,
                 "{\"refused\":[],\"through\":12}");
    }

    // `says` is a piece of the error text. Several rows share a status, so the text shows that a
    // batch was refused for the reason the row names.
    void badBatchesAreRefusedWhole_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("says");
        const QByteArray events = "/live/events?eventID=park";
        QTest::newRow("bad JSON") << events << QByteArray("{\"team\":") << 400
                                  << QByteArray("Bad JSON at byte");
        QTest::newRow("not an object")
            << events << QByteArray("[1]") << 400 << QByteArray("JSON object");
        QTest::newRow("events not a list")
            << events << QByteArray(R"({"team":"Otters","teamKey":"kA","events":{}})") << 400
            << QByteArray("\"events\"");
        // The first event is good and the second has no seq. The empty leaderboard checked
        // afterwards shows that the good one was not kept either.
        QTest::newRow("no seq") << events
                                << batch("Otters", "kA", {liveEvent(1, "team"), QJsonObject{}})
                                << 400 << QByteArray("events[1]");
        QTest::newRow("no team") << events << batch("", "kA", {liveEvent(1, "team")}) << 400
                                 << QByteArray("\"team\"");
        QTest::newRow("no key") << events << batch("Otters", "", {liveEvent(1, "team")}) << 403
                                << QByteArray("No team key");
        QJsonArray many;
        for (int i = 1; i <= 1001; ++i)
            many.append(liveEvent(i, "team"));
        QTest::newRow("too many events")
            << events << batch("Otters", "kA", many) << 400 << QByteArray("Too many events");
        const QByteArray huge =
            batch("Otters", "kA",
                  {liveEvent(1, "answer", 3, {{"answer", QString(2 * 1024 * 1024, u'x')}})});
        QTest::newRow("huge body") << events << huge << 413 << QByteArray("oo large");
        // The word "chunked" in front is a mark for the test function and is not sent. Without a
        // Content-Length the server cannot refuse by the header and has to notice the excess while
        // it reads.
        QTest::newRow("huge body, chunked")
            << events << QByteArray("chunked") + huge << 413 << QByteArray("Body too large");
        QTest::newRow("another event")
            << QByteArray("/live/events?eventID=fair")
            << batch("Otters", "kA", {liveEvent(1, "team")}) << 404 << QByteArray("No such event");
    }

    void badBatchesAreRefusedWhole()
    {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QByteArray, says);
        Answer answer;
        // Large bodies go over a raw connection: the server may answer before it has read them,
        // which an ordinary client can report as a failed upload instead of showing the 413.
        if (body.size() > 1024 * 1024) {
            // Sent for as long as the server reads, stopped by its answer.
            const bool chunked = body.startsWith("chunked");
            RawConnection connection;
            QVERIFY(connection.open(served->port()));
            // Of the row's body only the size is used; filler in pieces of 64 KiB is sent in its
            // place, since the size must be refused before any JSON is parsed. As a chunk, a piece
            // follows its length in hex, 10000 for 65536 bytes.
            const QByteArray piece(64 * 1024, 'x');
            const QByteArray reply = connection.sendUntilAnswered(
                "POST " + target + " HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n" +
                    (chunked ? QByteArray("Transfer-Encoding: chunked\r\n\r\n")
                             : "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n"),
                chunked ? QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n" : piece,
                body.size());
            answer = {statusOf(reply), bodyOf(reply)};
        } else {
            answer = post(target, body);
        }
        QCOMPARE(answer.status, status);
        QVERIFY2(answer.body.contains(says), answer.body.constData());
        QCOMPARE(leaderboard(), QJsonArray());
    }

    // A team name belongs to the first key that reports or uploads for it, for both.
    void theTeamKeyBindsTheName()
    {
        QCOMPARE(
            post("/live/events?eventID=park", batch("Otters", "kA", {liveEvent(1, "team")})).status,
            200);
        const Answer taken =
            post("/live/events?eventID=park", batch("Otters", "kB", {liveEvent(1, "team")}));
        QCOMPARE(taken.status, 403);
        QVERIFY(taken.body.contains("already taken"));
        const QByteArray photo = QByteArray::fromBase64(
            "/9j/4AAQSkZJRgABAQEASABIAAD/2wBDAP//////////////////////////////////////////////"
            "////////////////////////////////////////wAALCAABAAEBAREA/8QAFAABAAAAAAAAAAAAAAAA"
            "AAAAA//EABQQAQAAAAAAAAAAAAAAAAAAAAD/2gAIAQEAAD8AN//Z");
        QCOMPARE(statusOf(upload("Otters", "kB", photo)), 403);
        QCOMPARE(statusOf(upload("Otters", "kA", photo)), 200);
        // A name a photo bound first refuses another key's events the same way.
        QCOMPARE(statusOf(upload("Badgers", "kB", photo)), 200);
        // Here the photo came first. The refused attempt must not bind the name to kA: the batch
        // with kB that follows is still accepted.
        QCOMPARE(post("/live/events?eventID=park", batch("Badgers", "kA", {liveEvent(2, "team")}))
                     .status,
                 403);
        QCOMPARE(post("/live/events?eventID=park", batch("Badgers", "kB", {liveEvent(1, "team")}))
                     .status,
                 200);
    }

    // A photo answer shows the photo the phone uploaded for it, arrived before or after, and
    // again after a restart, which reads the stored photos once.
    void aPictureAnswerShowsItsPhoto()
    {
        const QByteArray photo = QByteArray::fromBase64(
            "/9j/4AAQSkZJRgABAQEASABIAAD/2wBDAP//////////////////////////////////////////////"
            "////////////////////////////////////////wAALCAABAAEBAREA/8QAFAABAAAAAAAAAAAAAAAA"
            "AAAAA//EABQQAQAAAAAAAAAAAAAAAAAAAAD/2gAIAQEAAD8AN//Z");
        QCOMPARE(post("/live/events?eventID=park",
                      batch("Otters", "kA", {liveEvent(1, "answer", 4, {{"answer", "17"}})}))
                     .status,
                 200);
        // The answer "17" is the name of the picture, and upload() sends its photo under the same
        // name, which joins the two. Until the photo is there the challenge has no `photo` field
        // at all.
        QVERIFY(!team("Otters")["challenges"].toArray()[0].toObject().contains("photo"));
        QCOMPARE(statusOf(upload("Otters", "kA", photo)), 200);
        const QString link =
            team("Otters")["challenges"].toArray()[0].toObject()["photo"].toString();
        QVERIFY2(link.startsWith("/uploads/park/Otters/17.jpg?v="), qPrintable(link));
        // The link already has a query, so the key is added with &. The photo must come back byte
        // for byte.
        QCOMPARE(get(link.toLatin1() + "&key=" + key).body, photo);
        startServer();
        // The whole link is compared, with what follows "v=", so a restart must arrive at the same
        // value again. Reading the stored photos must not list this one twice either.
        QCOMPARE(team("Otters")["challenges"].toArray()[0].toObject()["photo"].toString(), link);
        QCOMPARE(team("Otters")["photos"].toArray().size(), 1);
    }

    // Three teams, counted by hand as their Points tabs would count them.
    void theLeaderboardCountsAsThePhonesDo()
    {
        // Otters: 10 - 3 + 12 = 19. Code 3 counts because the phone approved it, the second scan
        // of code 1 adds nothing, the photo answer stays pending, and code 6 brings the Cap.
        QCOMPARE(post("/live/events?eventID=park",
                      batch("Otters", "kA",
                            {liveEvent(1, "team"), liveEvent(2, "scan", 1, {{"points", 10}}),
                             liveEvent(3, "scan", 2, {{"points", -3}}),
                             liveEvent(4, "scan", 3, {{"points", 12}}),
                             liveEvent(5, "answer", 3, {{"answer", "Paris"}}),
                             liveEvent(6, "approval", 3, {{"accepted", true}}),
                             liveEvent(7, "answer", 4, {{"answer", "17"}}), liveEvent(8, "scan", 6),
                             liveEvent(9, "scan", 1, {{"points", 10}})})) // the same code twice
                     .status,
                 200);
        // Badgers: 10 for the scan and 7 for the check-in, which counts without a judgement. The
        // board accepts code 9 below for 6 more, 23 in all, while the action, code 8, stays
        // pending.
        QCOMPARE(post("/live/events?eventID=park",
                      batch("Badgers", "kB",
                            {liveEvent(1, "team"), liveEvent(2, "answer", 5, {{"answer", "Yes"}}),
                             liveEvent(3, "answer", 8, {{"answer", "done"}}),
                             liveEvent(4, "answer", 9, {{"answer", "Blue"}}),
                             liveEvent(5, "scan", 1, {{"points", 10}})}))
                     .status,
                 200);
        // Crows: two prizes, and an answer the board refuses below. Its 9 points then do not
        // count, and a judged answer is no longer pending, so both numbers are 0.
        QCOMPARE(post("/live/events?eventID=park",
                      batch("Crows", "kC",
                            {liveEvent(1, "scan", 6), liveEvent(2, "scan", 7),
                             liveEvent(3, "answer", 3, {{"answer", "Rome"}, {"points", 9}})}))
                     .status,
                 200);
        QCOMPARE(judge("Badgers", 9, true).status, 200);
        QCOMPARE(judge("Crows", 3, false).status, 200);
        // Only challenges the host judges; only teams and codes that exist.
        QCOMPARE(judge("Badgers", 5, true).status, 400);
        // Points codes and check-ins are not for the host to judge, hence 400, while an unknown
        // team or code gives 404. None of these four requests may change the totals below.
        QCOMPARE(judge("Badgers", 1, true).status, 400);
        QCOMPARE(judge("Nobody", 3, true).status, 404);
        QCOMPARE(judge("Badgers", 99, true).status, 404);

        const QJsonArray expected = QJsonDocument::fromJson(R"([
            {"team": "Badgers", "points": 23, "pending": 1, "prizes": []},
            {"team": "Otters", "points": 19, "pending": 1, "prizes": ["Cap"]},
            {"team": "Crows", "points": 0, "pending": 0, "prizes": ["Cap", "Mug"]}])")
                                        .array();
        QCOMPARE(leaderboard(), expected);
        // And the same after a restart, read back from the event's file.
        startServer();
        QCOMPARE(leaderboard(), expected);
    }

    // The board's decisions reach the team's own key only; the latest decision wins.
    void judgementsReachTheTeamAndTheLatestWins()
    {
        // Taken before the decision, to check that the server stamps it with the current time; the
        // comparison below allows a second of slack.
        const qint64 start = QDateTime::currentMSecsSinceEpoch();
        QCOMPARE(
            post("/live/events?eventID=park",
                 batch("Otters", "kA",
                       {liveEvent(1, "scan", 3, {{"points", 12}}),
                        liveEvent(2, "answer", 3, {{"answer", "Paris"}, {"at", utc(-60000)}})}))
                .status,
            200);
        QCOMPARE(post("/live/events?eventID=park", batch("Badgers", "kB", {liveEvent(1, "team")}))
                     .status,
                 200);
        QCOMPARE(judge("Otters", 3, true).status, 200);
        QJsonObject mine = judgements("kA", 0);
        QJsonArray list = mine["judgements"].toArray();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].toObject()["codeId"].toInt(), 3);
        QCOMPARE(list[0].toObject()["accepted"].toBool(), true);
        QCOMPARE(list[0].toObject()["by"].toString(), "board");
        QVERIFY(QDateTime::fromString(list[0].toObject()["at"].toString(), Qt::ISODateWithMs)
                    .toMSecsSinceEpoch() >= start - 1000);
        // Judgements have a numbering of their own, apart from the phone's event seq. Passing the
        // last number seen as `since` returns only newer ones.
        const int first = list[0].toObject()["seq"].toInt();
        QCOMPARE(mine["through"].toInt(), first);
        // A rival's key, or none known, learns nothing of it.
        QCOMPARE(judgements("kB", 0), QJsonObject({{"judgements", QJsonArray()}, {"through", 0}}));
        QCOMPARE(judgements("nobody", 0),
                 QJsonObject({{"judgements", QJsonArray()}, {"through", 0}}));
        QCOMPARE(get("/live/judgements?eventID=park&since=0").status, 403);
        QCOMPARE(points("Otters"), 12);

        // The phone says no later: the phone wins.
        QCOMPARE(post("/live/events?eventID=park",
                      batch("Otters", "kA",
                            {liveEvent(3, "approval", 3, {{"accepted", false}, {"at", utc()}})}))
                     .status,
                 200);
        // The later decision wins whoever made it, so the phone's refusal takes the 12 points
        // back. It joins the same list as the board's decision, marked "phone".
        list = judgements("kA", first)["judgements"].toArray();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].toObject()["accepted"].toBool(), false);
        QCOMPARE(list[0].toObject()["by"].toString(), "phone");
        QCOMPARE(points("Otters"), 0);
        const int second = list[0].toObject()["seq"].toInt();

        // A phone offline since before the board's decision: its older decision loses.
        QCOMPARE(
            post("/live/events?eventID=park",
                 batch("Otters", "kA",
                       {liveEvent(4, "approval", 3, {{"accepted", true}, {"at", utc(-30000)}})}))
                .status,
            200);
        // That decision is dated 30 seconds ago, after the answer, dated a minute ago, but before
        // the board's. The batch is answered with 200, yet it adds no judgement and no points.
        QCOMPARE(judgements("kA", second)["judgements"].toArray(), QJsonArray());
        QCOMPARE(points("Otters"), 0);

        // The board changes its mind; the phone's echo of it changes nothing, nor who decided.
        QTest::qWait(5);
        // The 5 ms wait dates this decision after the phone's refusal; in the same millisecond
        // their order would be open.
        QCOMPARE(judge("Otters", 3, true).status, 200);
        QCOMPARE(post("/live/events?eventID=park",
                      batch("Otters", "kA",
                            {liveEvent(5, "approval", 3, {{"accepted", true}, {"at", utc()}})}))
                     .status,
                 200);
        // One entry, not two: a decision that agrees with the standing one is not recorded again,
        // so `by` stays "board" although the phone's report is later.
        list = judgements("kA", second)["judgements"].toArray();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].toObject()["by"].toString(), "board");
        QCOMPARE(points("Otters"), 12);
        const QJsonObject challenge = team("Otters")["challenges"].toArray()[0].toObject();
        QCOMPARE(challenge["by"].toString(), "board");
        QCOMPARE(challenge["accepted"].toBool(), true);
        // The board's accept, the phone's refusal and the board's second accept. The outdated
        // decision and the echo left no entry.
        QCOMPARE(judgements("kA", 0)["judgements"].toArray().size(), 3);
    }

    // Killed while a batch arrives, the server keeps what it answered for and nothing twice.
    void aKilledServerLosesAndDoublesNothing()
    {
        QJsonArray first, second;
        for (int seq = 1; seq <= 20; ++seq)
            first.append(liveEvent(seq, "answer", 3, {{"answer", QString::number(seq)}}));
        for (int seq = 21; seq <= 40; ++seq)
            second.append(liveEvent(seq, "answer", 3, {{"answer", QString::number(seq)}}));
        QCOMPARE(post("/live/events?eventID=park", batch("Otters", "kA", first)).status, 200);

        const QByteArray body = batch("Otters", "kA", second);
        RawConnection connection;
        QVERIFY(connection.open(served->port()));
        // Content-Length announces the whole body but only half of it follows, so the server is
        // still waiting for the rest when it is killed.
        QVERIFY(connection.send("POST /live/events?eventID=park HTTP/1.1\r\nHost: x\r\n"
                                "Content-Type: application/json\r\nContent-Length: " +
                                QByteArray::number(body.size()) + "\r\n\r\n" +
                                body.left(body.size() / 2)));
        QTest::qWait(100);
        // SIGKILL cannot be caught, so the server has no chance to save anything on its way out:
        // what it answered with 200 must already have been written.
        QCOMPARE(::kill(pid_t(served->processId()), SIGKILL), 0);
        connection.close();
        startServer();
        // The answered batch is back in full, and nothing of the unfinished one may show, hence
        // exactly 20.
        QCOMPARE(board()["teams"].toArray()[0].toObject()["timeline"].toArray().size(), 20);

        // The phone sends both again, not knowing what arrived.
        QCOMPARE(post("/live/events?eventID=park", batch("Otters", "kA", first)).body,
                 "{\"refused\":[],\"through\":20}");
        QCOMPARE(post("/live/events?eventID=park", body).body, "{\"refused\":[],\"through\":40}");
        const QJsonArray timeline = board()["teams"].toArray()[0].toObject()["timeline"].toArray();
        QCOMPARE(timeline.size(), 40);
        // Each answer was a different number, so 40 entries with 40 different texts mean that none
        // was lost and none stored twice.
        QStringList answers;
        for (const QJsonValue& item : timeline)
            answers << item["text"].toString();
        answers.removeDuplicates();
        QCOMPARE(answers.size(), 40);
    }

    // Team names are data in the results: a spreadsheet runs none of them.
    void theResultsNeutraliseFormulas()
    {
        // Four names begin with a character that a spreadsheet takes for the start of a formula,
        // and the last needs quoting for its comma. Inside the loop `key` is the team's key and
        // hides the member of that name, the organiser's key, which the requests after the loop
        // use.
        for (const auto& [name, key] :
             {std::pair{QStringLiteral("=HYPERLINK(\"http://x\",\"y\")"), QByteArray("k1")},
              {QStringLiteral("+1+1"), "k2"},
              {QStringLiteral("-2+3"), "k3"},
              {QStringLiteral("@SUM(A1)"), "k4"},
              {QStringLiteral("Otters, the"), "k5"}})
            QCOMPARE(post("/live/events?eventID=park",
                          batch(name, key, {liveEvent(1, "scan", 1, {{"points", 10}})}))
                         .status,
                     200);
        const Answer csv = get("/board/results.csv?key=" + key);
        QCOMPARE(csv.status, 200);
        const QStringList lines = QString::fromUtf8(csv.body).split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines[0], "rank,team,points,pending,accepted,answered,prizes,started,ended");
        // With 10 points each the teams share rank 1 and come in character order: + - = @ O. A
        // leading apostrophe turns a formula into text. A name with a comma or quotes is quoted,
        // its inner quotes doubled, so the HYPERLINK name gets both treatments.
        QCOMPARE(lines.mid(1),
                 QStringList({"1,'+1+1,10,0,0,0,,,", "1,'-2+3,10,0,0,0,,,",
                              "1,\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",10,0,0,0,,,",
                              "1,'@SUM(A1),10,0,0,0,,,", "1,\"Otters, the\",10,0,0,0,,,"}));
        QCOMPARE(get("/board/results.csv").status, 401);
    }

    void theOrganisersRoutesNeedTheKey()
    {
        QCOMPARE(get("/live/leaderboard?eventID=park").status, 401);
        QCOMPARE(get("/live/leaderboard?eventID=park&key=" + QByteArray(32, 'f')).status, 403);
        // Uses send() directly, because post() would add the organiser's key to this route.
        QCOMPARE(send(served->url(), "/live/judgements?eventID=park",
                      R"({"team":"Otters","codeId":3,"accepted":true})")
                     .status,
                 401);
        // Here post() does add the key, so the request gets past it and the broken JSON is what is
        // refused.
        QCOMPARE(post("/live/judgements?eventID=park", "{\"team\":").status, 400);
    }

    // A quest server without the live event says so with a 404, which the phone takes as "stop".
    void aPlainQuestServerHasNoLiveRoutes()
    {
        QuestServerProcess plain;
        QVERIFY2(plain.start(), qPrintable(plain.error()));
        QCOMPARE(send(plain.baseUrl(), "/live/events?eventID=park",
                      batch("Otters", "kA", {liveEvent(1, "team")}))
                     .status,
                 404);
        QCOMPARE(send(plain.baseUrl(), "/live/judgements?eventID=park&teamKey=kA&since=0").status,
                 404);
        QCOMPARE(send(plain.baseUrl(), "/live/leaderboard?eventID=park").status, 404);
    }

    // The board in a real browser: ranked teams, a timeline with hostile texts shown as text,
    // updates without a reload, and Accept and Refuse that reach the team's phone.
    void theBoardJudgesInABrowser()
    {
        if (HeadlessBrowser::program().isEmpty())
            QSKIP("chromium is not installed (make deps installs it)");
        const QString hostile =
            QStringLiteral("<img src=x onerror=\"document.title='owned'\">Otters");
        const QString answer = QStringLiteral("<script>document.title='owned'</script>Paris");
        QCOMPARE(post("/live/events?eventID=park",
                      batch(hostile, "kA",
                            {liveEvent(1, "team"), liveEvent(2, "scan", 1, {{"points", 10}}),
                             liveEvent(3, "scan", 3, {{"points", 12}}),
                             liveEvent(4, "answer", 3, {{"answer", answer}})}))
                     .status,
                 200);
        QCOMPARE(
            post("/live/events?eventID=park", batch("Badgers", "kB",
                                                    {liveEvent(1, "scan", 1, {{"points", 10}}),
                                                     liveEvent(2, "scan", 2, {{"points", -3}})}))
                .status,
            200);
        HeadlessBrowser browser;
        QVERIFY2(browser.start(), qPrintable(browser.error()));
        QVERIFY2(browser.open(QUrl(served->url("/board").toString() + "?key=" + key)),
                 qPrintable(browser.error()));
        QVERIFY2(browser.waitFor("document.querySelectorAll('#leaderboard tbody tr').length === 2"),
                 qPrintable(browser.error()));
        // A property set on the window is lost when the page loads again. Finding it at the end of
        // the test shows that the updates came without a reload.
        browser.evaluate("window.sameLoad = 'yes'");
        const auto text = [&](const QString& expression) {
            return browser.evaluate(expression).toString();
        };
        // The name must come back letter for letter: had the page inserted it as HTML, the tag
        // would be missing from textContent.
        QCOMPARE(text("[...document.querySelectorAll('#leaderboard td.team')]"
                      ".map(n => n.textContent).join('|')"),
                 hostile + "|Badgers");
        // Otters have 10, with the 12 for code 3 still waiting for a judgement; Badgers have 10 -
        // 3 = 7.
        QCOMPARE(text("[...document.querySelectorAll('#leaderboard td.points')]"
                      ".map(n => n.textContent).join('|')"),
                 "10|7");
        QCOMPARE(text("document.querySelector('.challenge .answer').textContent"), answer);
        QCOMPARE(
            browser.evaluate("document.querySelectorAll('img[src=x], .challenge script').length")
                .toInt(),
            0);
        QVERIFY(text("document.title").startsWith("Larkway board"));
        // section(' ', 1) drops everything up to the first space, so the comparison starts at
        // "answered".
        QCOMPARE(text("document.querySelector('section.team details li:last-child').textContent")
                     .section(' ', 1),
                 "answered Capital: " + answer);

        // A new event shows without a reload.
        QCOMPARE(
            post("/live/events?eventID=park", batch("Badgers", "kB", {liveEvent(3, "scan", 6)}))
                .status,
            200);
        // Badgers have fewer points and so stand in the last row. The page learns of the event by
        // itself some time after the post returns, so the test has to wait for it.
        QVERIFY2(browser.waitFor("document.querySelector('#leaderboard tbody tr:last-child "
                                 "td.prizes').textContent === 'Cap'"),
                 qPrintable(browser.error()));

        // Accept on the board: the team's phone learns it, the ranking follows.
        browser.evaluate("document.querySelector('.challenge button.accept').click()");
        QVERIFY2(browser.waitFor("document.querySelector('.challenge .state').textContent"
                                 ".startsWith('accepted on the board at')"),
                 qPrintable(browser.error()));
        QCOMPARE(text("document.querySelector('#leaderboard td.points').textContent"), "22");
        QJsonArray list = judgements("kA", 0)["judgements"].toArray();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].toObject()["accepted"].toBool(), true);
        // A picture is written only if LARKWAY_SCREENSHOTS names a folder; the test then fails if
        // the file cannot be opened there.
        const QString pictures = qEnvironmentVariable("LARKWAY_SCREENSHOTS");
        if (!pictures.isEmpty()) {
            QFile shot(pictures + "/board-live.png");
            QVERIFY(shot.open(QIODevice::WriteOnly));
            shot.write(browser.screenshot(1100, 900));
        }
        // And changed to Refuse.
        browser.evaluate("document.querySelector('.challenge button.refuse').click()");
        QVERIFY2(browser.waitFor("document.querySelector('.challenge .state').textContent"
                                 ".startsWith('refused on the board at')"),
                 qPrintable(browser.error()));
        QVERIFY2(browser.waitFor("document.querySelector('#leaderboard td.points').textContent "
                                 "=== '10'"),
                 qPrintable(browser.error()));
        list = judgements("kA", 0)["judgements"].toArray();
        // The change is a second judgement, not an edit of the first: a phone that asks only for
        // numbers above the last it saw would miss an edit.
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[1].toObject()["accepted"].toBool(), false);
        QCOMPARE(browser.evaluate("window.sameLoad").toString(), "yes");
    }

private:
    // Starts a server on the hunt file and the `served` folder. Called in the middle of a test it
    // replaces the running server and keeps the data, which is the restart the tests speak of. The
    // old one is let go first, so that two do not work on the same folder.
    void startServer()
    {
        served.reset();
        served = std::make_unique<ServerProcess>();
        // Taken anew at each start, so later requests use the key of the server now running. An
        // empty key means that the start failed.
        key = serveOrganiser(*served, folder.filePath("hunt.toml"), folder.filePath("served"))
                  .toLatin1();
        QVERIFY2(!key.isEmpty(), qPrintable(served->error()));
    }

    Answer get(const QByteArray& target) { return send(served->url(), target); }
    Answer post(const QByteArray& target, const QByteArray& body)
    {
        // Only the judgement route gets the organiser's key. It is added with &, so such a target
        // must already have a query. Event batches carry a team key instead. The final `true`
        // keeps a request with an empty body a POST.
        return send(served->url(),
                    target + (target.startsWith("/live/judgements") ? "&key=" + key : ""), body,
                    true);
    }
    // Takes the board's part. The decision is sent without a time, unlike the phone's `at`, so the
    // server dates it.
    Answer judge(const QString& team, int codeId, bool accepted)
    {
        return post(
            "/live/judgements?eventID=park",
            QJsonDocument(QJsonObject{{"team", team}, {"codeId", codeId}, {"accepted", accepted}})
                .toJson(QJsonDocument::Compact));
    }
    QJsonArray leaderboard()
    {
        // Any status but 200 gives an empty array, the same as a leaderboard without teams.
        const Answer answer = get("/live/leaderboard?eventID=park&key=" + key);
        return answer.status == 200 ? QJsonDocument::fromJson(answer.body).array() : QJsonArray();
    }
    QJsonObject board()
    {
        return QJsonDocument::fromJson(get("/board/state?key=" + key).body).object();
    }
    // Asks as a team's phone would, with the team key and not the organiser's. Only judgements
    // numbered above `since` come back.
    QJsonObject judgements(const QByteArray& teamKey, int since)
    {
        return QJsonDocument::fromJson(get("/live/judgements?eventID=park&teamKey=" + teamKey +
                                           "&since=" + QByteArray::number(since))
                                           .body)
            .object();
    }
    QJsonObject team(const QString& name)
    {
        for (const QJsonValue& team : board()["teams"].toArray())
            if (team["name"].toString() == name)
                return team.toObject();
        return {};
    }
    // -1 tells a team that is missing from the leaderboard from one that has 0 points.
    int points(const QString& team)
    {
        for (const QJsonValue& row : leaderboard())
            if (row["team"].toString() == team)
                return row["points"].toInt();
        return -1;
    }
    // Returns the raw reply, for statusOf(), or nothing if the connection fails. The photo's name
    // is fixed at "17", so an answer has to be "17" to be joined with it.
    QByteArray upload(const QString& team, const QByteArray& teamKey, const QByteArray& photo)
    {
        RawConnection connection;
        if (!connection.open(served->port()))
            return {};
        connection.send(uploadRequest("park", "17", team, photo, teamKey));
        return connection.readAll();
    }

    QTemporaryDir folder;
    std::unique_ptr<ServerProcess> served;
    QByteArray key;
};

QTEST_MAIN(LiveTest)
#include "tst_live.moc"
