/*
 * Runs quest feeds from a local server process through the real download, interpreter and store,
 * then checks what a player would end up with: rows, answers, alerts and prompts. The small
 * builders at the top write the feed XML, and the server hands it out under the event id that a
 * phone downloads. A test makes its own phone, downloads one event, and reads the results back
 * from the database file and the recorded calls. The server has to be running before a phone is
 * built, because the phone takes its base address.
 */
#include <QtTest>

#include "app/PreferenceKeys.h"
#include "common/InterpreterRig.h"
#include "common/QuestRows.h"
#include "common/QuestServerProcess.h"
#include "hunt/PendingHunt.h"
#include "store/HexRecord.h"
#include "store/QuestFeed.h"
#include "store/QuestStore.h"

namespace {

// Lower-case hex of the UTF-8 bytes, two digits a byte: "inst" becomes 696e7374.
QByteArray hex(const QString& record)
{
    return record.toUtf8().toHex();
}

// The content goes in exactly as given, so callers encode it themselves and can also pass hex that
// does not decode.
QByteArray code(qint64 id, const QByteArray& content)
{
    return "<Code><ID>" + QByteArray::number(id) + "</ID><Content>" + content + "</Content></Code>";
}

// Takes plain text and encodes it here, unlike the code builder. The code id alone ties an answer
// to its code, so the two need not be neighbours in the feed.
QByteArray answer(qint64 codeId, qint64 answerId, const QString& text)
{
    return "<Answer><CodeID>" + QByteArray::number(codeId) + "</CodeID><AnswerID>" +
           QByteArray::number(answerId) + "</AnswerID><AnswerContent>" + hex(text) +
           "</AnswerContent></Answer>";
}

QByteArray feedOf(const QByteArray& elements)
{
    return "<?xml version=\"1.0\"?>\n<QuestFeed>\n" + elements + "\n</QuestFeed>\n";
}

const QString trivia = QStringLiteral("trivia|x|5|5|Bridge|Count the arches");
const QString multi = QStringLiteral("multi|x|3|3|Colour|Pick one");
const QString inst = QStringLiteral("inst|Find the red door");

// A phone with the hunt as the app builds it: feed codes go to the real interpreter with their
// code id, answers to the real store; the prompts are recorded.
class Phone : public InterpreterRig {
public:
    explicit Phone(const QUrl& server)
    {
        device.settings.questServerBase = server;
        device.preferences.setString(Key::timerExpired, HuntState::none);
        device.preferences.synchronize();
        store.checkDB();
    }

    // The scan only schedules the download; moving the queue on by the feed's delay runs it. The
    // walk is over when this returns, so tests can check straight away.
    void download(const QString& eventId)
    {
        feed.questCodeScanned(eventId);
        device.queue.advance(QuestFeed::delay);
    }
    QList<QStringList> rows() const { return questRows(store.databasePath()); }
    QList<QStringList> answers() const { return answerRows(store.databasePath()); }
    // The prompts the feed put up and took down, in order.
    QStringList prompts() const
    {
        // The names passed are the calls to leave out, which is why the expected lists hold only
        // the wait and team name prompts.
        return view.names({"showHostedByLogo", "setScanButtonImage", "dismissReader"});
    }
};

} // namespace

class FeedDownloadTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.error()));
        // The second answer to code 12 comes after code 13, so the walk must file it by its id and
        // not under the latest code.
        QVERIFY(server.writeFeed("flat", feedOf(code(11, hex(trivia)) + code(12, hex(multi)) +
                                                answer(12, 1, "Red") + code(13, hex(inst)) +
                                                answer(12, 2, "Blue"))));
        // Code 22 has nine hex digits, an odd count, which cannot be split into bytes. Sound codes
        // stand on both sides of it to show whether the walk carries on.
        QVERIFY(server.writeFeed(
            "odd", feedOf(code(21, hex(trivia)) + code(22, "747269766") + code(23, hex(inst)))));
    }

    void codesAndAnswersAreStoredInDocumentOrder()
    {
        Phone phone(server.baseUrl());
        phone.download("flat");
        // An inst record has no points or name field, so its row holds 0 and the text "null"
        // there.
        const QList<QStringList> rows{
            {trivia, "trivia", "5", "Bridge", "Count the arches", "null", "No", "No", "11",
             "Download"},
            {multi, "multi", "3", "Colour", "Pick one", "null", "No", "No", "12", "Download"},
            {inst, "inst", "0", "null", "Find the red door", "null", "No", "No", "13", "Download"}};
        QCOMPARE(phone.rows(), rows);
        QCOMPARE(phone.answers(), (QList<QStringList>{{"12", "1", "Red"}, {"12", "2", "Blue"}}));
        QCOMPARE(phone.device.alertTitles(), QStringList{});
        QCOMPARE(phone.prompts(),
                 (QStringList{"showWaitPrompt", "removeWaitPrompt", "teamNamePrompt"}));
    }

    void anUndecodableCodeIsRefusedAndTheWalkGoesOn()
    {
        Phone phone(server.baseUrl());
        phone.download("odd");
        QCOMPARE(phone.device.alertTitles(), QStringList{"Invalid Hunt Code"});
        QCOMPARE(phone.rows().size(), 2);
        // Column 8 holds the code id.
        QCOMPARE(phone.rows()[0][8], QString("21"));
        QCOMPARE(phone.rows()[1][8], QString("23"));
        QCOMPARE(phone.prompts().last(), QString("teamNamePrompt"));
    }

    void theSameFeedTwiceRefusesEachCodeOnceAndRepeatsTheAnswers()
    {
        Phone phone(server.baseUrl());
        phone.download("flat");
        phone.download("flat");
        // Three refusals, one alert: the same alert is not queued again while it waits.
        QCOMPARE(phone.device.alertTitles(), QStringList{"Nice Try!"});
        QCOMPARE(phone.rows().size(), 3);
        // Answers have no duplicate test, so the second walk adds both again: two become four,
        // while the rows stay at three.
        QCOMPARE(
            phone.answers(),
            (QList<QStringList>{
                {"12", "1", "Red"}, {"12", "2", "Blue"}, {"12", "1", "Red"}, {"12", "2", "Blue"}}));
    }

    // The demo event that `make run` serves loads whole: every code, every choice, both logos.
    void theDemoEventLoadsWhole()
    {
        QuestServerProcess demo(QStringLiteral(LARKWAY_FIXTURES "/../../tools/quest-server/demo"));
        QVERIFY2(demo.start(), qPrintable(demo.error()));
        Phone phone(demo.baseUrl());
        phone.pending.logoPending = true;
        phone.feed.getQuestLogo("demo_logo.png", "demo_watermark.png");
        phone.download("demo");
        QCOMPARE(phone.device.alertTitles(), QStringList{});
        QStringList categories;
        for (const QStringList& row : phone.rows())
            categories << row[1];
        QCOMPARE(categories, (QStringList{"inst", "rule", "trivia", "photo", "draw", "multi",
                                          "action", "actpic", "chkin", "prize", "trivia"}));
        QCOMPARE(phone.answers().size(), 3);
        // An image is null when its file is missing or cannot be decoded, so this proves both
        // logos arrived whole.
        for (const char* logo : {"demo_logo.png", "demo_watermark.png"})
            QVERIFY(!QImage(phone.device.documents.filePath(logo)).isNull());
    }

private:
    QuestServerProcess server;
};

// No GUI application is needed: QImage, unlike QPixmap, works without one.
QTEST_GUILESS_MAIN(FeedDownloadTest)
#include "tst_feeddownload.moc"
