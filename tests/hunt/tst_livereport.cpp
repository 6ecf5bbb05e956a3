#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPushButton>

#include <signal.h>

#include "app/PreferenceKeys.h"
#include "challenges/AnswerTextView.h"
#include "challenges/DrawingScreen.h"
#include "media/DrawingCanvas.h"
#include "challenges/MultipleChoiceScreen.h"
#include "challenges/TriviaScreen.h"
#include "common/ChallengeShell.h"
#include "common/InterpreterRig.h"
#include "common/QuestServerProcess.h"
#include "common/ScreenDrivers.h"
#include "common/OrganiserServe.h"
#include "common/ServerProcess.h"
#include "hunt/LiveReporter.h"
#include "scoring/ApprovalScreen.h"
#include "scoring/PointsScreen.h"

namespace {

// The event the organiser serves: codes 1 to 9 as the board tests know them, and points codes
// 100 to 159 for long runs of scans.
QByteArray huntFile()
{
    QByteArray toml = R"(event = "park"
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
[[code]]
id = 10
category = "drawing"
title = "Sketch"
description = "Draw the lake."
points = 3
[[code]]
id = 11
category = "prize"
prize = "Badge"
)";
    for (int id = 100; id < 160; ++id)
        toml += "[[code]]\nid = " + QByteArray::number(id) +
                "\nprinted = true\ncategory = \"points\"\npoints = " + QByteArray::number(id - 99) +
                "\n";
    return toml;
}

QByteArray get(const QUrl& url)
{
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(url));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    delete reply;
    return body;
}

void answerAlerts(Alerts& alerts)
{
    for (int id = 0; id < alerts.records().size(); ++id)
        if (!alerts.records()[id].dismissed)
            alerts.answer(id, 0);
}

// Lets the reporter send until the outbox is empty, moving virtual time on for its retries.
bool drain(TestDevice& device, LiveReporter& reporter, int milliseconds = 20000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        if (reporter.outbox().waiting() == 0 && !reporter.sending())
            return true;
        device.queue.advance(1);
        QTest::qWait(5);
    }
    return false;
}

// The organiser's `serve` over one folder, started again over the same folder when asked.
struct Organiser {
    Organiser()
    {
        QFile file(folder.filePath("hunt.toml"));
        if (file.open(QIODevice::WriteOnly))
            file.write(huntFile());
    }
    bool start(int port = 0)
    {
        server = std::make_unique<ServerProcess>();
        key = serveOrganiser(*server, folder.filePath("hunt.toml"), folder.filePath("served"), port);
        return !key.isEmpty();
    }
    QJsonArray leaderboard() const
    {
        return QJsonDocument::fromJson(
                   get(server->url("/live/leaderboard?eventID=park&key=" + key)))
            .array();
    }
    QJsonObject team(const QString& name) const
    {
        const QJsonObject state =
            QJsonDocument::fromJson(get(server->url("/board/state?key=" + key))).object();
        for (const QJsonValue& team : state["teams"].toArray())
            if (team["name"].toString() == name)
                return team.toObject();
        return {};
    }

    QTemporaryDir folder;
    std::unique_ptr<ServerProcess> server;
    QString key;
};

// A phone with the whole app, playing the organiser's event.
struct TeamPhone : ChallengeShell {
    bool start(const QUrl& server, const QString& team)
    {
        device.settings.questServerBase = server;
        device.settings.reachabilityHost = server;
        if (!scanRecord(QStringLiteral("quest|2|0|park")))
            return false;
        device.queue.advance(0.75);
        auto* home =
            qobject_cast<HomeScreen*>(delegate->navigationControllerAt(0)->topViewController());
        TeamNameScreen* prompt = drive(home).teamNamePrompt();
        if (!prompt)
            return false;
        drive(prompt).enterName(team);
        drive(prompt).tapOkay();
        device.queue.advance(1.5);
        answerAlerts(device.alerts);
        return true;
    }
    void scan(const QString& record)
    {
        QVERIFY(scanRecord(record));
        settle();
        answerAlerts(device.alerts);
    }
    // Opens the listed challenge titled `title`.
    QWidget* open(const QString& title)
    {
        showList();
        const QStringList texts = shownTexts();
        for (int row = 0; row < texts.size(); ++row)
            if (texts[row].contains(title)) {
                tapRow(row);
                return top();
            }
        return nullptr;
    }
    void answerTrivia(const QString& title, const QString& answer)
    {
        auto* screen = qobject_cast<TriviaScreen*>(open(title));
        QVERIFY(screen);
        drive(screen).txtAnswer()->setPlainText(answer);
        screen->saveAnswer();
        settle();
    }
    void markComplete(const QString& title)
    {
        auto* screen = qobject_cast<TriviaScreen*>(open(title));
        QVERIFY(screen);
        drive(screen).tapMarkComplete();
        settle();
    }
    void choose(const QString& title, int choice)
    {
        auto* screen = qobject_cast<MultipleChoiceScreen*>(open(title));
        QVERIFY(screen);
        screen->rowTapped(choice);
        screen->saveAnswer();
        settle();
    }
    void draw(const QString& title)
    {
        auto* screen = qobject_cast<DrawingScreen*>(open(title));
        QVERIFY(screen);
        DrawingCanvas* canvas = drive(screen).canvas();
        QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(30, 30));
        QTest::mouseMove(canvas, QPoint(200, 150));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(200, 150));
        screen->saveAnswer();
        settle();
        answerAlerts(device.alerts);
    }
    ApprovalScreen* openApprovals()
    {
        delegate->tabBarController()->setSelectedIndex(2);
        NavigationController* stack = delegate->navigationControllerAt(2);
        auto* points = qobject_cast<PointsScreen*>(stack->topViewController());
        for (int tap = 0; tap < 5; ++tap)
            drive(points).tapHeader();
        device.queue.advance(0);
        return qobject_cast<ApprovalScreen*>(stack->topViewController());
    }
    // The host accepts the challenge with `codeId` on the approval screen.
    void approve(qint64 codeId)
    {
        ApprovalScreen* screen = openApprovals();
        QVERIFY(screen);
        // The screen's rows, newest first, as it lists them.
        const QuestStore::Rows listed = store.readRows(
            "SELECT CODEID FROM LARKWAY WHERE CATEGORY = 'photo' OR CATEGORY = 'trivia' OR "
            "CATEGORY = 'draw' OR CATEGORY = 'action' AND POINTS <> '0' OR CATEGORY = 'actpic' "
            "OR CATEGORY = 'multi' ORDER BY ID DESC");
        int row = -1;
        for (int i = 0; i < listed.rows.size(); ++i)
            if (listed.rows[i].value(0).integer() == codeId)
                row = i;
        QVERIFY(row >= 0);
        screen->didSelectRow(row);
        screen->saveApprovals();
        settle();
        answerAlerts(device.alerts);
    }
    // The host resets every answer on the approval screen.
    void resetApprovals()
    {
        ApprovalScreen* screen = openApprovals();
        QVERIFY(screen);
        screen->resetApprovals();
        screen->backButtonTapped();
        settle();
    }
    // What the Points tab shows as collected.
    int collected()
    {
        delegate->tabBarController()->setSelectedIndex(0);
        delegate->tabBarController()->setSelectedIndex(2);
        auto* points =
            qobject_cast<PointsScreen*>(delegate->navigationControllerAt(2)->viewControllerAt(0));
        return points ? drive(points).collected().section(u'/', 0, 0).toInt() : -1;
    }
};

// A phone without screens whose team is named for the organiser's event.
struct Phone : InterpreterRig {
    explicit Phone(const QUrl& server, const QString& team = QStringLiteral("Otters"))
    {
        setReachable(server);
        device.settings.questServerBase = server;
        store.checkDB();
        device.preferences.setString(Key::questName, QStringLiteral("park"));
        device.preferences.setString(Key::teamName, team);
        makeTeamKey(device.preferences);
        // As the countdown starts it: half an hour from now.
        device.preferences.setString(Key::timerExpired, HuntState::running);
        device.preferences.setDate(Key::timerDate, device.clock.now().addSecs(30 * 60));
        hunt.teamNameConfirmed(0, 30);
    }
    void scan(const QString& record)
    {
        interpreter.codesScanned({QString::fromLatin1(record.toUtf8().toHex())});
    }
    LiveReporter& reporter() { return *hunt.reporter; }
};

} // namespace

class LiveReportTest : public QObject {
    Q_OBJECT

private slots:
    // Three teams play on their phones; the board ranks them as each Points tab counts.
    void threeTeamsOnTheBoardAsOnTheirPhones()
    {
        Organiser organiser;
        QVERIFY(organiser.start());
        const QUrl base = organiser.server->url();
        // A name with markup reaches the board as the text it is.
        const QString crows = QStringLiteral("<b>Crows</b> & \"co\"");

        TeamPhone otters, badgers, crowPhone;
        QVERIFY(otters.start(base, "Otters"));
        QVERIFY(badgers.start(base, "Badgers"));
        QVERIFY(crowPhone.start(base, crows));

        otters.scan("points|a|10|10|1");
        otters.scan("points|a|-3|-3|2");
        otters.scan("prize|a|Cap|6");
        otters.answerTrivia("Capital", "Paris");
        otters.approve(3);

        badgers.scan("points|a|10|10|1");
        badgers.markComplete("Sing");
        badgers.choose("Colour", 1);
        badgers.draw("Sketch");

        crowPhone.scan("prize|a|Cap|6");
        crowPhone.scan("prize|a|Mug|7");
        crowPhone.answerTrivia("Capital", "<script>Rome</script>");
        // Accepted, then undone by the reset: only that decision is told, not the challenges
        // never decided.
        crowPhone.approve(3);
        crowPhone.resetApprovals();

        for (TeamPhone* phone : {&otters, &badgers, &crowPhone})
            QVERIFY(drain(phone->device, *phone->hunt.reporter));

        QMap<QString, int> onPhones{{"Otters", otters.collected()},
                                    {"Badgers", badgers.collected()},
                                    {crows, crowPhone.collected()}};
        QVERIFY(onPhones["Otters"] > 7); // 10 - 3 and the accepted trivia
        QCOMPARE(onPhones["Badgers"], 10);
        QCOMPARE(onPhones[crows], 0);

        const QJsonArray board = organiser.leaderboard();
        QCOMPARE(board.size(), 3);
        QMap<QString, int> onBoard;
        for (const QJsonValue& row : board)
            onBoard[row["team"].toString()] = row["points"].toInt();
        QCOMPARE(onBoard, onPhones);
        QCOMPARE(board[0]["team"].toString(), "Otters");
        // The feed's prize is every team's from the start, as each Points tab shows.
        QCOMPARE(board[0]["prizes"].toArray(), (QJsonArray{"Badge", "Cap"}));
        QCOMPARE(board[1]["team"].toString(), "Badgers");
        QCOMPARE(board[1]["pending"].toInt(), 3); // the action, the choice, the drawing
        QCOMPARE(board[1]["prizes"].toArray(), QJsonArray{"Badge"});
        QCOMPARE(board[2]["team"].toString(), crows);
        QCOMPARE(board[2]["prizes"].toArray(), (QJsonArray{"Badge", "Cap", "Mug"}));
        QCOMPARE(board[2]["pending"].toInt(), 0);

        // Each timeline holds every event its phone reported, once, after the feed's prize:
        // named, three scans, the answer and its approval; named, a scan, three answers; named,
        // two scans, the answer accepted, then refused by the reset.
        QCOMPARE(organiser.team("Otters")["timelineSize"].toInt(), 7);
        QCOMPARE(organiser.team("Badgers")["timelineSize"].toInt(), 6);
        QCOMPARE(organiser.team(crows)["timelineSize"].toInt(), 7);
        QJsonArray timeline = organiser.team(crows)["timeline"].toArray();
        QStringList texts;
        for (const QJsonValue& item : timeline)
            texts << item["text"].toString();
        QVERIFY2(texts.contains("<script>Rome</script>"), qPrintable(texts.join('|')));

        // The drawing went up as a photo does, and the board shows it with its challenge.
        QTRY_COMPARE(organiser.team("Badgers")["photos"].toArray().size(), 1);
        QString drawing;
        for (const QJsonValue& challenge : organiser.team("Badgers")["challenges"].toArray())
            if (challenge["codeId"].toInt() == 10)
                drawing = challenge["photo"].toString();
        QVERIFY2(drawing.startsWith("/uploads/park/Badgers/"), qPrintable(drawing));
        const QByteArray jpeg = get(organiser.server->url(drawing.section(u'?', 0, 0)).toString() +
                                    "?" + drawing.section(u'?', 1) + "&key=" + organiser.key);
        QVERIFY(QImage::fromData(jpeg, "JPEG").width() > 200); // the drawing's own size
    }

    // The phone offline for a while, then the server killed while a batch is on its way:
    // every event arrives, none twice.
    void offlineAndKilledServersLoseAndDoubleNothing()
    {
        Organiser organiser;
        const int port = ServerProcess::unusedPort();
        Phone phone(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
        int expected = 0;
        for (int id = 100; id < 130; ++id) {
            phone.scan(QStringLiteral("points|a|%1|%1|%2").arg(id - 99).arg(id));
            expected += id - 99;
        }
        // Nobody listens: the batch fails and waits longer each time.
        for (int i = 0; i < 20; ++i) {
            phone.device.queue.advance(1);
            QTest::qWait(5);
        }
        QCOMPARE(phone.reporter().outbox().waiting(), 31);

        QVERIFY(organiser.start(port));
        for (int id = 130; id < 160; ++id) {
            phone.scan(QStringLiteral("points|a|%1|%1|%2").arg(id - 99).arg(id));
            expected += id - 99;
        }
        // Killed as the next batch goes out: whether it was kept or not, it is sent again.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                phone.device.queue.advance(1);
                return phone.reporter().sending();
            }(),
            10000);
        QCOMPARE(::kill(pid_t(organiser.server->processId()), SIGKILL), 0);
        organiser.server->stop();
        QTest::qWait(50);
        QVERIFY(organiser.start(port));
        QVERIFY(drain(phone.device, phone.reporter(), 60000));

        // Time runs out, and that is told too.
        phone.device.queue.advance(31 * 60);
        QVERIFY(drain(phone.device, phone.reporter()));
        const QJsonObject team = organiser.team("Otters");
        QCOMPARE(team["timelineSize"].toInt(), 62); // named, 60 scans, the end
        QCOMPARE(team["points"].toInt(), expected);
        QCOMPARE(team["ended"].toString(), "2026-06-01T10:30:00.000Z");
        QStringList scans;
        for (const QJsonValue& item : team["timeline"].toArray())
            scans << QString::number(item["codeId"].toInt());
        scans.removeDuplicates();
        QCOMPARE(scans.size(), 62 - 1); // the team and the end name no code
    }

    // A quest server without the live event: play as ever, one request, then silence.
    void aPlainQuestServerEndsTheReporting()
    {
        QuestServerProcess plain;
        QVERIFY2(plain.start(), qPrintable(plain.error()));
        Phone phone(plain.baseUrl());
        phone.scan("points|a|10|10|1");
        QCOMPARE(phone.device.alerts.last()->message, "+10 gained");
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                phone.device.queue.advance(1);
                return phone.reporter().stopped();
            }(),
            10000);
        phone.scan("trivia|a|5|5|Capital|Which city?|3");
        QCOMPARE(phone.device.alerts.last()->message,
                 "New trivia challenge added to the challenge list.");
        for (int i = 0; i < 300; ++i)
            phone.device.queue.advance(1);
        QTest::qWait(200);
        // The judgements are asked for once as well, and stop at the same 404.
        QCOMPARE(plain.requests().filter("/live/events").size(), 1);
        QVERIFY(plain.requests().filter("/live/judgements").size() <= 1);
        QVERIFY(!phone.reporter().sending());
        QCOMPARE(phone.reporter().outbox().waiting(), 3); // kept, never sent
    }

    // Numbers are never given twice, the hunt reset takes the outbox, and a reply for the wiped
    // hunt removes nothing of the new one.
    void theOutboxNumbersOnceAndGoesWithTheHunt()
    {
        Organiser organiser;
        QVERIFY(organiser.start());
        Phone phone(organiser.server->url());
        Outbox& outbox = phone.reporter().outbox();
        phone.scan("points|a|10|10|1");
        QVERIFY(drain(phone.device, phone.reporter()));
        QCOMPARE(outbox.waiting(), 0);
        phone.scan("points|a|-3|-3|2");
        QCOMPARE(outbox.oldest(10, 1000).first().seq, 3);

        // Reset while the batch is on its way.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                phone.device.queue.advance(1);
                return phone.reporter().sending();
            }(),
            10000);
        phone.hunt.alertAnswered(1);
        QVERIFY(!QFile::exists(outbox.path()));
        phone.device.preferences.setString(Key::teamName, QStringLiteral("Otters Two"));
        makeTeamKey(phone.device.preferences);
        phone.hunt.teamNameConfirmed(0, 30);
        QTest::qWait(300);
        QCOMPARE(outbox.waiting(), 1);
        QCOMPARE(outbox.oldest(10, 1000).first().seq, 1);
        QVERIFY(drain(phone.device, phone.reporter()));
        QCOMPARE(organiser.team("Otters Two")["timelineSize"].toInt(), 1);
    }
};

QTEST_MAIN(LiveReportTest)
#include "tst_livereport.moc"
