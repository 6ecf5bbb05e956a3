#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <memory>

#include "app/PreferenceKeys.h"
#include "common/ChallengeShell.h"
#include "common/ScreenDrivers.h"
#include "common/OrganiserServe.h"
#include "common/ServerProcess.h"
#include "hunt/JudgementPoller.h"
#include "scoring/ApprovalCell.h"
#include "scoring/ApprovalScreen.h"
#include "scoring/PointsScreen.h"

namespace {

// Four challenges come with the feed; code 11 is printed and never scanned by this phone.
const QByteArray huntFile = R"(event = "park"
minutes = 60

[[code]]
id = 3
category = "trivia"
title = "Capital"
description = "Which city?"
points = 12
[[code]]
id = 4
category = "photo"
title = "Fountain"
description = "Your team at the fountain."
points = 5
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
[[code]]
id = 11
printed = true
category = "trivia"
title = "Riddle"
description = "What walks on four legs?"
points = 3
)";

struct Answer {
    int status = 0;
    QByteArray body;
};

Answer send(const QUrl& address, const QByteArray& body = {})
{
    QNetworkAccessManager network;
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply* reply = body.isEmpty() ? network.get(request) : network.post(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    loop.exec();
    Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                  reply->readAll()};
    delete reply;
    return answer;
}

QString utc(const QDateTime& moment)
{
    return moment.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

// The organiser's decisions on the board reach a team's phone, played by the real app against
// the real organiser's server; the team's own reports are sent by hand, as its outbox would.
class JudgementsTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(folder.isValid());
        QFile file(folder.filePath("hunt.toml"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(huntFile) == huntFile.size());
        file.close();
        served = std::make_unique<ServerProcess>();
        key = serveOrganiser(*served, folder.filePath("hunt.toml"), folder.filePath("served"));
        QVERIFY2(!key.isEmpty(), qPrintable(served->error()));

        shell = std::make_unique<ChallengeShell>();
        shell->device.settings.questServerBase = served->url();
        shell->device.settings.reachabilityHost = served->url();
        QVERIFY(shell->scanRecord(QStringLiteral("quest|1|0|park")));
        shell->device.queue.advance(0.75);
        auto* home = qobject_cast<HomeScreen*>(
            shell->delegate->navigationControllerAt(0)->topViewController());
        TeamNameScreen* prompt = drive(home).teamNamePrompt();
        QVERIFY(prompt);
        drive(prompt).enterName("Otters");
        drive(prompt).tapOkay();
        shell->device.queue.advance(1.5);
        // Named, the team is asked for at once: nothing yet.
        QTRY_VERIFY(!poller().isAsking());
        QCOMPARE(accepted(3), "No");
        teamKey = shell->device.preferences.string(Key::teamKey).value_or(QString());
        QVERIFY(!teamKey.isEmpty());
        // The team as the board knows it: named, and its trivia answered.
        report({QJsonObject{{"seq", 1}, {"kind", "team"}},
                QJsonObject{{"seq", 2}, {"kind", "answer"}, {"codeId", 3}, {"answer", "Paris"}}});
        // What the outbox keeps of each decision recorded on the phone, to send by hand.
        outbox = {};
        QObject::connect(&shell->hunt, &Hunt::approvalRecorded, &shell->hunt,
                         [this](qint64 codeId, bool accepted) {
                             outbox.append(QJsonObject{{"seq", outbox.size() + 3},
                                                       {"kind", "approval"},
                                                       {"codeId", codeId},
                                                       {"accepted", accepted},
                                                       {"at", utc(shell->hunt.decision(codeId).value_or(JudgementLog::Decision()).at)}});
                         });
    }

    void cleanup()
    {
        shell.reset();
        served.reset();
        QDir(folder.filePath("served")).removeRecursively();
    }

    // Accepted on the board, the answer is accepted on the phone at its next poll: in the
    // points tab, and on the approval screen with who decided it; refused again, likewise. A
    // decision on a code this phone never had changes nothing.
    void aBoardDecisionReachesThePhoneWithinOnePoll()
    {
        QSignalSpy recorded(&shell->hunt, &Hunt::approvalRecorded);
        QCOMPARE(judge(3, true), 200);
        QCOMPARE(judge(11, true), 200);
        QVERIFY(pollAnswered());
        QCOMPARE(accepted(3), "Yes");
        QCOMPARE(recorded.count(), 1);
        QCOMPARE(recorded[0], QVariantList({qint64(3), true}));
        QCOMPARE(pointsCollected(), "12/27");

        ApprovalScreen* approvals = openApprovals();
        QVERIFY(approvals);
        QVERIFY(approvals->cellForRow(approvalRow(3))->isChecked());
        QCOMPARE(approvals->cellForRow(approvalRow(3))->decidedText(), "Board, " + boardTimeOf(3));
        QCOMPARE(approvals->cellForRow(approvalRow(9))->decidedText(), QString());
        approvals->backButtonTapped();
        shell->device.queue.advance(1);

        QCOMPARE(judge(3, false), 200);
        QVERIFY(pollAnswered());
        QCOMPARE(accepted(3), "No");
        QCOMPARE(recorded.count(), 2);
        QCOMPARE(recorded[1], QVariantList({qint64(3), false}));
        QCOMPARE(pointsCollected(), "0/27");
        // Nothing new: nothing written, nothing told.
        QVERIFY(pollAnswered());
        QCOMPARE(recorded.count(), 2);
    }

    // The latest decision wins on both sides, whichever side made it. The phone polls only after
    // both sides have decided twice: the host's accept of 3 after the board's refusal stands,
    // the board's refusal of 9 after the host's accept overrules it; the phone's reports then
    // bring the board to the same, and later decisions go on winning.
    void conflictingDecisionsEndWithTheLatest()
    {
        QSignalSpy recorded(&shell->hunt, &Hunt::approvalRecorded);
        approveOnPhone(9);
        QTest::qWait(20);
        QCOMPARE(judge(3, false), 200);
        QTest::qWait(20);
        approveOnPhone(3);
        QTest::qWait(20);
        QCOMPARE(judge(9, false), 200);
        QCOMPARE(recorded.count(), 2);

        QVERIFY(pollAnswered());
        QCOMPARE(accepted(3), "Yes");
        QCOMPARE(accepted(9), "No");
        QCOMPARE(recorded.count(), 3);
        QCOMPARE(recorded[2], QVariantList({qint64(9), false}));
        QCOMPARE(pointsCollected(), "12/27");

        QCOMPARE(outbox.size(), 3);
        report(outbox);
        QCOMPARE(boardSays(3), QJsonValue(true));
        QCOMPARE(boardSays(9), QJsonValue(false));
        // The host's accept of 3 comes back as the board's latest: nothing to write again.
        QVERIFY(pollAnswered());
        QCOMPARE(recorded.count(), 3);

        // The host resets: only the row that counted is a decision undone.
        QTest::qWait(20);
        shell->device.clock.set(QDateTime::currentDateTimeUtc());
        ApprovalScreen* approvals = openApprovals();
        QVERIFY(approvals);
        approvals->resetApprovals();
        QCOMPARE(recorded.count(), 4);
        QCOMPARE(recorded[3], QVariantList({qint64(3), false}));
        QCOMPARE(approvals->cellForRow(approvalRow(3))->decidedText(),
                 "Phone, " + shell->device.clock.now().toLocalTime().toString("HH:mm"));
        QCOMPARE(approvals->cellForRow(approvalRow(9))->decidedText(), "Board, " + boardTimeOf(9));
        approvals->backButtonTapped();
        shell->device.queue.advance(1);
        report({outbox.last()});
        QCOMPARE(boardSays(3), QJsonValue(false));

        // And the board decides last.
        QTest::qWait(20);
        QCOMPARE(judge(3, true), 200);
        QVERIFY(pollAnswered());
        QCOMPARE(accepted(3), "Yes");
        QCOMPARE(recorded.count(), 5);
        QCOMPARE(boardSays(3), QJsonValue(true));
    }

    // Judged while the phone could not reach the server, the phone catches up at once when it
    // comes back to the front, and keeps how far it read across a restart of the app.
    void anOfflinePhoneCatchesUp()
    {
        QSignalSpy recorded(&shell->hunt, &Hunt::approvalRecorded);
        shell->device.settings.questServerBase =
            QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(ServerProcess::unusedPort()));
        QCOMPARE(judge(3, true), 200);
        QVERIFY(pollAnswered());
        QCOMPARE(judge(3, false), 200);
        QCOMPARE(judge(9, true), 200);
        QCOMPARE(judge(4, true), 200);
        QVERIFY(pollAnswered());
        QCOMPARE(recorded.count(), 0);

        shell->device.settings.questServerBase = served->url();
        shell->delegate->applicationStateChanged(Qt::ApplicationHidden);
        shell->delegate->applicationStateChanged(Qt::ApplicationActive);
        QVERIFY(poller().isAsking());
        QTRY_VERIFY(!poller().isAsking());
        QCOMPARE(accepted(3), "No");
        QCOMPARE(accepted(9), "Yes");
        QCOMPARE(accepted(4), "Yes");
        QCOMPARE(recorded.count(), 2);

        // The next run of the app asks only for what is new.
        JudgementPoller again(shell->device.platform, shell->hunt.store);
        QSignalSpy applied(&again, &JudgementPoller::judgementApplied);
        again.poll();
        QTRY_VERIFY(!again.isAsking());
        QCOMPARE(applied.count(), 0);
        QCOMPARE(judge(9, false), 200);
        again.poll();
        QTRY_VERIFY(!again.isAsking());
        QCOMPARE(applied.count(), 1);
        QCOMPARE(accepted(9), "No");
    }

    // A judgement on its way when the hunt is reset is dropped: the new hunt's rows are not the
    // old one's, and nothing of what the old hunt knew stays.
    void theHuntResetDropsWhatWasOnItsWay()
    {
        QSignalSpy recorded(&shell->hunt, &Hunt::approvalRecorded);
        QCOMPARE(judge(3, true), 200);
        shell->device.queue.advance(JudgementPoller::interval);
        QVERIFY(poller().isAsking());
        shell->hunt.alertAnswered(1);
        shell->device.queue.advance(1.5); // the feed again
        QTRY_VERIFY(!poller().isAsking());
        QCOMPARE(accepted(3), "No");
        QCOMPARE(recorded.count(), 0);
        QVERIFY(!poller().decision(3));
        QVERIFY(!QFile::exists(shell->device.documents.filePath(JudgementLog::fileName)));
    }

    // A quest server without the live routes is asked once in a hunt and then left alone, and
    // play goes on.
    void aPlainServerStopsThePolling()
    {
        QuestServerProcess plain;
        QVERIFY2(plain.start(), qPrintable(plain.error()));
        shell->device.settings.questServerBase = plain.baseUrl();
        QVERIFY(pollAnswered());
        shell->device.queue.advance(JudgementPoller::interval * 3);
        QVERIFY(!poller().isAsking());
        shell->delegate->applicationStateChanged(Qt::ApplicationHidden);
        shell->delegate->applicationStateChanged(Qt::ApplicationActive);
        QVERIFY(!poller().isAsking());
        QVERIFY(shell->addChallenge("trivia", "Still playing") > 0);
    }

    // What the server says is read strictly: anything else is no answer, and nothing of it
    // is applied.
    void repliesAreReadStrictly_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("read");
        const QByteArray one =
            R"({"seq":4,"codeId":3,"accepted":true,"at":"2026-06-01T10:00:00.000Z","by":"board"})";
        QTest::newRow("a judgement") << R"({"judgements":[)" + one + R"(],"through":4})" << true;
        QTest::newRow("none") << QByteArray(R"({"judgements":[],"through":0})") << true;
        QTest::newRow("not JSON") << QByteArray("<html>") << false;
        QTest::newRow("a list") << QByteArray("[]") << false;
        QTest::newRow("no through") << QByteArray(R"({"judgements":[]})") << false;
        QTest::newRow("through a fraction")
            << QByteArray(R"({"judgements":[],"through":1.5})") << false;
        QTest::newRow("through negative")
            << QByteArray(R"({"judgements":[],"through":-1})") << false;
        QTest::newRow("judgements an object")
            << QByteArray(R"({"judgements":{},"through":0})") << false;
        QTest::newRow("seq past through")
            << R"({"judgements":[)" + one + R"(],"through":3})" << false;
        QTest::newRow("out of order")
            << R"({"judgements":[)" + one + "," + one + R"(],"through":4})" << false;
        const auto with = [&](const char* from, const char* to) {
            return R"({"judgements":[)" + QByteArray(one).replace(from, to) + R"(],"through":9})";
        };
        QTest::newRow("seq 0") << with(R"("seq":4)", R"("seq":0)") << false;
        QTest::newRow("code id as text") << with(R"("codeId":3)", R"("codeId":"3")") << false;
        QTest::newRow("code id huge") << with(R"("codeId":3)", R"("codeId":1e300)") << false;
        QTest::newRow("accepted as text")
            << with(R"("accepted":true)", R"("accepted":"yes")") << false;
        QTest::newRow("no time") << with(R"("at":"2026-06-01T10:00:00.000Z")", R"("at":1)")
                                 << false;
        QTest::newRow("a bad time") << with("2026-06-01T10", "2026-13-01T10") << false;
        QTest::newRow("another judge") << with(R"("by":"board")", R"("by":"owl")") << false;
    }

    void repliesAreReadStrictly()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, read);
        const std::optional<JudgementPoller::Reply> reply = JudgementPoller::parse(body);
        QCOMPARE(reply.has_value(), read);
        if (reply && !reply->judgements.isEmpty()) {
            const JudgementPoller::Judgement& judgement = reply->judgements.first();
            QCOMPARE(judgement.codeId, 3);
            QCOMPARE(judgement.at, QDateTime(QDate(2026, 6, 1), QTime(10, 0), Qt::UTC));
        }
    }

private:
    JudgementPoller& poller() { return *shell->hunt.judgements; }

    // One tick of the poll asks, and its answer is taken in.
    bool pollAnswered()
    {
        shell->device.queue.advance(JudgementPoller::interval);
        if (!poller().isAsking())
            return false;
        QDeadlineTimer deadline(15000);
        while (poller().isAsking() && !deadline.hasExpired())
            QTest::qWait(5);
        return !poller().isAsking();
    }

    QString accepted(qint64 codeId) const
    {
        return shell->store.readRows("SELECT ACCEPTED FROM LARKWAY WHERE CODEID = ?", {codeId})
            .rows.value(0)
            .value(0)
            .text();
    }

    void report(const QJsonArray& events)
    {
        const Answer answer = send(
            served->url("/live/events").toString() + "?eventID=park",
            QJsonDocument(QJsonObject{{"team", "Otters"}, {"teamKey", teamKey}, {"events", events}})
                .toJson(QJsonDocument::Compact));
        QCOMPARE(answer.status, 200);
        QVERIFY2(answer.body.contains("\"refused\":[]"), answer.body.constData());
    }

    int judge(int codeId, bool accepted)
    {
        return send(served->url("/live/judgements").toString() + "?eventID=park&key=" + key,
                    QJsonDocument(
                        QJsonObject{{"team", "Otters"}, {"codeId", codeId}, {"accepted", accepted}})
                        .toJson(QJsonDocument::Compact))
            .status;
    }

    // What the board says of the team's challenge `codeId`: accepted, or null when undecided.
    QJsonValue boardSays(qint64 codeId)
    {
        const QJsonObject state =
            QJsonDocument::fromJson(
                send(served->url("/board/state").toString() + "?key=" + key).body)
                .object();
        for (const QJsonValue& challenge : state["teams"][0]["challenges"].toArray())
            if (challenge["codeId"].toInteger() == codeId)
                return challenge.toObject().value("accepted").isBool()
                           ? challenge["accepted"]
                           : QJsonValue(QJsonValue::Null);
        return QJsonValue(QJsonValue::Undefined);
    }

    // The local time of the last judgement on `codeId`, as the approval screen shows it.
    QString boardTimeOf(qint64 codeId)
    {
        const QJsonArray list =
            QJsonDocument::fromJson(send(served->url("/live/judgements").toString() +
                                         "?eventID=park&since=0&teamKey=" + teamKey)
                                        .body)
                .object()["judgements"]
                .toArray();
        QString at;
        for (const QJsonValue& judgement : list)
            if (judgement["codeId"].toInteger() == codeId)
                at = judgement["at"].toString();
        return QDateTime::fromString(at, Qt::ISODateWithMs).toLocalTime().toString("HH:mm");
    }

    QString pointsCollected()
    {
        auto* tabs = shell->delegate->tabBarController();
        tabs->setSelectedIndex(0);
        tabs->setSelectedIndex(2);
        auto* points = qobject_cast<PointsScreen*>(
            shell->delegate->navigationControllerAt(2)->topViewController());
        return points ? drive(points).collected() : QString();
    }

    ApprovalScreen* openApprovals()
    {
        pointsCollected();
        NavigationController* stack = shell->delegate->navigationControllerAt(2);
        auto* points = qobject_cast<PointsScreen*>(stack->topViewController());
        for (int tap = 0; tap < 5; ++tap)
            drive(points).tapHeader();
        shell->device.queue.advance(0);
        return qobject_cast<ApprovalScreen*>(stack->topViewController());
    }

    // The approval screen lists the newest first: the feed's codes in reverse.
    static int approvalRow(qint64 codeId) { return int(QList<qint64>{9, 8, 4, 3}.indexOf(codeId)); }

    // The host checks the row of `codeId` and saves, at the phone's present moment.
    void approveOnPhone(qint64 codeId)
    {
        shell->device.clock.set(QDateTime::currentDateTimeUtc());
        ApprovalScreen* approvals = openApprovals();
        QVERIFY(approvals);
        approvals->didSelectRow(approvalRow(codeId));
        approvals->saveApprovals();
        shell->device.queue.advance(1);
        QCOMPARE(accepted(codeId), "Yes");
    }

    QTemporaryDir folder;
    std::unique_ptr<ServerProcess> served;
    QString key;
    QString teamKey;
    std::unique_ptr<ChallengeShell> shell;
    QJsonArray outbox;
};

QTEST_MAIN(JudgementsTest)
#include "tst_judgements.moc"
