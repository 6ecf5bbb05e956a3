#include <QtTest>

#include <QElapsedTimer>

#include "app/PreferenceKeys.h"
#include "common/InterpreterRig.h"
#include "common/QuestRows.h"
#include "common/QuestServerProcess.h"
#include "common/ServerProcess.h"
#include "store/QuestFeed.h"

using namespace std::chrono_literals;

namespace {

// Short enough that no stall holds the suite; every hostile answer below ends well inside it.
constexpr std::chrono::milliseconds timeout = 2000ms;
// What a request may take beyond its time-out before we call it a hang.
constexpr qint64 slackMs = 2500;

const QString trivia = QStringLiteral("trivia|x|5|5|Bridge|Count the arches");
const QByteArray goodFeed = "<QuestFeed><Code><ID>11</ID><Content>" + trivia.toUtf8().toHex() +
                            "</Content></Code></QuestFeed>";

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A phone with the hunt as the app builds it: feed codes go to the real interpreter, answers to
// the real store; the prompts are recorded.
class Phone : public InterpreterRig {
public:
    explicit Phone(const QUrl& server)
    {
        device.settings.questServerBase = server;
        device.http.setTimeout(timeout);
        device.preferences.setString(Key::timerExpired, HuntState::none);
        device.preferences.synchronize();
        store.checkDB();
    }

    // Runs a quest code's downloads to the end; returns how long they held the app.
    qint64 download(const QString& logoName = {}, const QString& picLogoName = {})
    {
        QElapsedTimer clock;
        clock.start();
        if (!logoName.isEmpty() || !picLogoName.isEmpty()) {
            pending.logoPending = true;
            feed.getQuestLogo(logoName, picLogoName);
        }
        feed.questCodeScanned(QStringLiteral("ev"));
        device.queue.advance(QuestFeed::delay);
        return clock.elapsed();
    }
    QList<QStringList> rows() const { return questRows(store.databasePath()); }
    QStringList files() const
    {
        return QDir(device.documents.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QStringList prompts() const
    {
        return view.names({"showHostedByLogo", "setScanButtonImage", "dismissReader"});
    }
};

} // namespace

class HostileServerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(odd.start(), qPrintable(odd.error()));
        QVERIFY2(trickler.start({"--trickle-headers"}), qPrintable(trickler.error()));
        QVERIFY2(quest.start(), qPrintable(quest.error()));
        QVERIFY(quest.writeFeed("ev", goodFeed));
        QVERIFY(quest.writeLogo("logo.png", "a logo"));
    }

    // Answers a quest server never gives, each as the feed and as both logos: the feed stores
    // what it should (mostly nothing), a logo is written only for a sound answer, the team name
    // prompt always follows and nothing outlasts the time-out.
    void hostileAnswers_data()
    {
        QTest::addColumn<QUrl>("base");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("logoWritten");
        const QString otherPort = QString::number(quest.port());
        auto at = [this](const QString& path) { return odd.url(path); };
        QTest::newRow("the real server") << quest.baseUrl() << 1 << true;
        QTest::newRow("404") << at("/status/404/") << 0 << false;
        QTest::newRow("500") << at("/status/500/") << 0 << false;
        QTest::newRow("empty") << at("/empty/") << 0 << false;
        QTest::newRow("not XML") << at("/status/200/") << 0 << true;
        QTest::newRow("over the cap, declared")
            << at(QStringLiteral("/bytes/%1/").arg(Http::feedMaxBytes + 1)) << 0 << false;
        QTest::newRow("over the cap, undeclared") << at("/endless/") << 0 << false;
        QTest::newRow("gzip bomb") << at("/gzip-bomb/") << 0 << false;
        QTest::newRow("undecodable gzip") << at("/bad-gzip/") << 0 << false;
        QTest::newRow("nested 100000 deep") << at("/deep/100000/") << 1 << true;
        QTest::newRow("a byte a second in the body") << at("/trickle/100/") << 0 << false;
        QTest::newRow("a byte a second in the headers") << trickler.url("/stall/") << 0 << false;
        QTest::newRow("redirect to another host")
            << at("/redirect/host/" + otherPort + "/") << 0 << false;
        QTest::newRow("redirect to another port")
            << at("/redirect/port/" + otherPort + "/") << 0 << false;
        QTest::newRow("redirect to a file") << at("/redirect/file/") << 0 << false;
        QTest::newRow("redirect on the same server") << at("/redirect/same/") << 0 << true;
    }

    void hostileAnswers()
    {
        QFETCH(QUrl, base);
        QFETCH(int, rows);
        QFETCH(bool, logoWritten);
        Phone phone(base);
        const qint64 held = phone.download("logo.png", "mark.png");
        // Three requests, one after another, each cut off by the time-out at the latest.
        QVERIFY2(held < 3 * timeout.count() + slackMs, qPrintable(QString::number(held)));
        QCOMPARE(phone.prompts(),
                 (QStringList{"showWaitPrompt", "removeWaitPrompt", "teamNamePrompt"}));
        QCOMPARE(phone.rows().size(), rows);
        if (rows == 1)
            QVERIFY(phone.rows()[0][0] == trivia || phone.rows()[0][0] == "inst|deep down");
        QCOMPARE(phone.device.alertTitles(), QStringList{});
        QStringList files{"brindlewick.log", "sh.db"};
        if (logoWritten)
            files << "logo.png";
        // The real server has no "mark.png"; every odd route answers both names alike.
        if (logoWritten && base.port() == odd.port())
            files << "mark.png";
        files.sort();
        QStringList stored = phone.files();
        stored.removeAll("brindlewick.log");
        files.removeAll("brindlewick.log");
        QCOMPARE(stored, files);
        QCOMPARE(phone.device.preferences.string(Key::logoName), QString("logo.png"));
    }

    // Names that must never become a file in the documents folder: the server would answer any
    // of them with 200, so a name that got through would be fetched and written.
    void hostileLogoNamesAreNeverFetched_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent folder") << "../x";
        QTest::newRow("absolute path") << "/etc/passwd";
        QTest::newRow("NUL") << QString::fromUtf16(u"a\0b.png", 7);
        QTest::newRow("300 bytes") << QString(296, u'a') + ".png";
        QTest::newRow("the database") << "sh.db";
        QTest::newRow("the database journal") << "sh.db-journal";
        QTest::newRow("the log file") << "brindlewick.log";
        QTest::newRow("a challenge image's name") << "17.png";
    }

    void hostileLogoNamesAreNeverFetched()
    {
        QFETCH(QString, name);
        Phone phone(odd.url("/status/200/"));
        // A quest database and log with content of their own, which a logo must not replace.
        QVERIFY(phone.store.saveAnswerData(1, 2, "Red"));
        phone.logger.log(QStringLiteral("before"));
        const QByteArray database = fileBytes(phone.store.databasePath());
        const QByteArray log = fileBytes(phone.device.documents.filePath("brindlewick.log"));
        const qsizetype before = odd.lines().size();
        phone.download(name, name);
        // The feed comes last, so once the server logged it, it logged any logo request too.
        QStringList logged;
        QTRY_VERIFY((logged = odd.lines().mid(before)).join('\n').contains("QuestFeed.php"));
        QVERIFY2(!logged.join('\n').contains("QuestLogos"), qPrintable(logged.join('\n')));
        QCOMPARE(phone.files(), (QStringList{"brindlewick.log", "sh.db"}));
        QCOMPARE(fileBytes(phone.store.databasePath()), database);
        QVERIFY(fileBytes(phone.device.documents.filePath("brindlewick.log")).startsWith(log));
        QVERIFY(!QFile::exists(phone.device.root.filePath("x")));
        // The name is kept, never opened.
        QCOMPARE(phone.device.preferences.string(Key::logoName), name);
    }

private:
    OddHttpServer odd;
    OddHttpServer trickler;
    QuestServerProcess quest;
};

QTEST_GUILESS_MAIN(HostileServerTest)
#include "tst_hostileserver.moc"
