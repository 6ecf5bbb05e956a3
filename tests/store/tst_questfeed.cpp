/*
 * Runs QuestFeed against a quest server process and a second server that misbehaves on purpose,
 * and checks what the feed hands to its host, leaves on disk and stores in the preferences. A test
 * usually builds a Phone, scans a quest code or asks for logos, then advances the phone's virtual
 * queue by hand, so the feed's delay passes without waiting. RecordingHost turns every call into a
 * line of text, so a whole run is compared as one ordered list. The servers start once and are
 * shared, and a feed or logo written to them stays there for later tests.
 */
#include <QtTest>

#include <QImage>

#include "app/PreferenceKeys.h"
#include "common/CodeImages.h"
#include "common/QuestServerProcess.h"
#include "common/ServerProcess.h"
#include "common/TestDevice.h"
#include "hunt/PendingHunt.h"
#include "store/FeedHost.h"
#include "store/HexRecord.h"
#include "store/LogoName.h"
#include "store/QuestFeed.h"

using namespace std::chrono_literals;

namespace {

// Records what the feed hands over, in order, as the home screen would receive it.
class RecordingHost : public FeedHost {
public:
    // One entry per call, in call order. Tests compare the entire list, so an extra, missing or
    // swapped call fails as well as a wrong value.
    QStringList events;

    void showWaitPrompt() override { events << QStringLiteral("showWaitPrompt"); }
    void removeWaitPrompt() override { events << QStringLiteral("removeWaitPrompt"); }
    void teamNamePrompt() override { events << QStringLiteral("teamNamePrompt"); }
    void checkQuestCode(qint64 codeId, const std::optional<QString>& record) override
    {
        events << QStringLiteral("code %1 %2").arg(codeId).arg(record.value_or("<none>"));
    }
    // The answer's id comes before the code's id, so "answer 1 12 Red" is answer 1 of code 12.
    void saveAnswerData(qint64 answerId, qint64 codeId, const QString& answer) override
    {
        events << QStringLiteral("answer %1 %2 %3").arg(answerId).arg(codeId).arg(answer);
    }
    // Logs the picture's dimensions only, which is enough to tell the 40x20 hosted-by logo from
    // the 30x30 watermark. The size returned is fixed and no test here depends on it.
    QSizeF showHostedByLogo(const QImage& image) override
    {
        events << QStringLiteral("logo %1x%2").arg(image.width()).arg(image.height());
        return {58.5, 117.0};
    }
};

// Records travel as the hex digits of their UTF-8 bytes, so characters such as & or < in a record
// cannot disturb the XML: "inst|A" becomes 696e73747c41.
QByteArray hex(const QString& record)
{
    return record.toUtf8().toHex();
}

QByteArray code(qint64 id, const QString& record)
{
    return "<Code><ID>" + QByteArray::number(id) + "</ID><Content>" + hex(record) +
           "</Content></Code>";
}

// Takes the code's id first, the reverse of the recorded event: answer(12, 1, "Red") is logged as
// "answer 1 12 Red".
QByteArray answer(qint64 codeId, qint64 answerId, const QString& text)
{
    return "<Answer><CodeID>" + QByteArray::number(codeId) + "</CodeID><AnswerID>" +
           QByteArray::number(answerId) + "</AnswerID><AnswerContent>" + hex(text) +
           "</AnswerContent></Answer>";
}

// The elements go in as they are, so a caller can also pass nested, misspelt or incomplete codes.
QByteArray feedOf(const QByteArray& elements)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QuestFeed>" + elements + "</QuestFeed>";
}

// The second answer to code 12 stands after code 13, so a feed that handed over all codes before
// all answers, or grouped answers under their code, would not produce flatEvents.
const QByteArray flatFeed = feedOf(code(11, "trivia|x|5|5|Bridge|Count the arches") +
                                   code(12, "multi|x|3|3|Colour|Pick one") + answer(12, 1, "Red") +
                                   code(13, "inst|Find the red door") + answer(12, 2, "Blue"));
const QStringList flatEvents{"code 11 trivia|x|5|5|Bridge|Count the arches",
                             "code 12 multi|x|3|3|Colour|Pick one", "answer 1 12 Red",
                             "code 13 inst|Find the red door", "answer 2 12 Blue"};
// The two calls that end every run through the queue, whether or not the feed could be read. With
// a logo pending they come before the codes, otherwise after them.
const QStringList closing{"removeWaitPrompt", "teamNamePrompt"};

// The encoded bytes serve twice: as the file the server offers and as the exact content expected
// in the documents folder.
QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return CodeImages::fileBytes(image, "PNG");
}

// A missing or unreadable file gives empty bytes, so comparing it with a logo fails as an ordinary
// mismatch.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One phone with its feed, pointed at a server.
struct Phone {
    // The body runs after the feed has been built, so a feed that copied the server's address in
    // its constructor would miss this one.
    explicit Phone(const QUrl& server) { device.settings.questServerBase = server; }
    TestDevice device;
    PendingHunt pending;
    RecordingHost host;
    // Declared last because it is built from the members above. It is therefore destroyed first,
    // while the queue and the host it works with still exist.
    QuestFeed feed{device.platform, pending, host};
};

} // namespace

class QuestFeedTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before the data functions, which already need the addresses of both started servers.
    // The file broken.png holds plain text, so it can be downloaded but not shown as a picture.
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.error()));
        QVERIFY2(odd.start(), qPrintable(odd.error()));
        QVERIFY(server.writeFeed("flat", flatFeed));
        QVERIFY(server.writeLogo("host.png", hostLogo));
        QVERIFY(server.writeLogo("mark.png", markLogo));
        QVERIFY(server.writeLogo("hosted by.png", hostLogo));
        QVERIFY(server.writeLogo("broken.png", "no picture here"));
    }

    void aQuestCodeHandsOverTheFeedInDocumentOrder()
    {
        Phone phone(server.baseUrl());
        phone.feed.questCodeScanned("flat");
        QCOMPARE(phone.host.events, QStringList{"showWaitPrompt"});
        // The steps bracket the delay: after 0.7 only the wait prompt has been shown, and by 0.75
        // the whole feed has been handed over.
        phone.device.queue.advance(0.7);
        QCOMPARE(phone.host.events, QStringList{"showWaitPrompt"});
        phone.device.queue.advance(0.05);
        QCOMPARE(phone.host.events, QStringList{"showWaitPrompt"} + flatEvents + closing);
        QCOMPARE(phone.device.preferences.string(Key::questName), QString("flat"));
        QCOMPARE(phone.device.alerts.count(), 0);
        QCOMPARE(phone.device.queue.pending(), 0);
    }

    void eventIdsAndLogoNamesAreEncoded_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<QByteArray>("logo");
        QTest::newRow("plain") << "Quest-7_a.~" << QByteArray("QuestFeed.php?eventID=Quest-7_a.~")
                               << QByteArray("QuestLogos/Quest-7_a.~");
        // The slash must become %2F or the logo's name would turn into two path segments, and the
        // plus must become %2B because a query may read a bare one as a blank.
        QTest::newRow("delimiters")
            << "a b&c=d+e/f?g#h"
            << QByteArray("QuestFeed.php?eventID=a%20b%26c%3Dd%2Be%2Ff%3Fg%23h")
            << QByteArray("QuestLogos/a%20b%26c%3Dd%2Be%2Ff%3Fg%23h");
        QTest::newRow("accented") << "Café" << QByteArray("QuestFeed.php?eventID=Caf%C3%A9")
                                  << QByteArray("QuestLogos/Caf%C3%A9");
    }

    void eventIdsAndLogoNamesAreEncoded()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, feed);
        QFETCH(QByteArray, logo);
        // The base has no slash at its end, yet "hunt" must survive. Resolving a relative address
        // against it in the usual way would replace that last segment.
        Phone phone(QUrl("http://quests.example/hunt"));
        // Compared in encoded form because QUrl's default text form decodes some of the escapes
        // this test is about.
        QCOMPARE(phone.feed.feedAddress(text).toEncoded(), "http://quests.example/hunt/" + feed);
        QCOMPARE(phone.feed.logoAddress(text).toEncoded(), "http://quests.example/hunt/" + logo);
    }

    // Sends a name with blanks, an ampersand, an accent and a plus through the server and back.
    // The feed is found only if both sides agree on the encoding, and the preference must keep the
    // name as it was scanned.
    void anEncodedEventIdReachesItsFeed()
    {
        const QString event = QStringLiteral("Spring Fair & Fête+1");
        QVERIFY(server.writeFeed(event, feedOf(code(4, "prize|x|Mug"))));
        Phone phone(server.baseUrl());
        phone.feed.questCodeScanned(event);
        phone.device.queue.advance(QuestFeed::delay);
        QCOMPARE(phone.host.events,
                 (QStringList{"showWaitPrompt", "code 4 prize|x|Mug"} + closing));
        QCOMPARE(phone.device.preferences.string(Key::questName), event);
    }

    void theWalk_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("events");
        // A code is handed over when its element is complete, so the inner code 6 comes before the
        // outer code 5 that contains it.
        QTest::newRow("nested code, children first")
            << feedOf("<Section><Code><ID>5</ID><Content>" + hex("trivia|x|1|1|Outer|D") +
                      "</Content>" + code(6, "draw|x|2|2|Inner|D") + "</Code></Section>" +
                      code(7, "rule|x|No running"))
            << QStringList{"code 6 draw|x|2|2|Inner|D", "code 5 trivia|x|1|1|Outer|D",
                           "code 7 rule|x|No running"};
        QTest::newRow("missing children read as empty")
            << feedOf("<Code/><Answer/><Code><Content>" + hex("prize|x|Hat") + "</Content></Code>")
            << QStringList{"code 0 ", "answer 0 0 ", "code 0 prize|x|Hat"};
        // Of two children with the same name the first counts, giving 3 rather than 4, and the ID
        // attribute with 99 plays no part.
        QTest::newRow("first child of a name, attributes ignored")
            << feedOf("<Code ID=\"99\"><ID>3</ID><ID>4</ID><Content>" + hex("inst|One") +
                      "</Content><Content>" + hex("inst|Two") + "</Content></Code>")
            << QStringList{"code 3 inst|One"};
        // Ids are read up to the first character that is no digit: " 21st" gives 21, "-2" stays
        // negative and "x" gives 0.
        QTest::newRow("leading integers, blanks, CDATA")
            << feedOf("<Code><ID> 21st</ID><Content><![CDATA[" + hex("inst|Go") +
                      "]]></Content></Code><Answer><CodeID>x</CodeID><AnswerID>-2</AnswerID>"
                      "<AnswerContent>" +
                      hex("Maybe") + "</AnswerContent></Answer>")
            << QStringList{"code 21 inst|Go", "answer -2 0 Maybe"};
        // An element's text is its first run of text or CDATA, escapes read, line ends made
        // "\n", whatever else the element holds.
        QTest::newRow("text beside elements, escapes, CDATA first")
            << feedOf("<Code><ID>\r\n4<b>9</b>5</ID><Content>696e&#x37;3747c41</Content></Code>"
                      "<Answer><CodeID><x/></CodeID><AnswerID><x/>7</AnswerID><AnswerContent>"
                      "<![CDATA[4e6f]]>7468</AnswerContent></Answer>")
            << QStringList{"code 4 inst|A", "answer 7 0 No"};
        // Three hex digits do not make whole bytes. The code then arrives without a record and the
        // answer with empty text, but neither is dropped.
        QTest::newRow("odd-length hex")
            << feedOf("<Code><ID>8</ID><Content>747</Content></Code><Answer><CodeID>8</CodeID>"
                      "<AnswerID>1</AnswerID><AnswerContent>abc</AnswerContent></Answer>")
            << QStringList{"code 8 <none>", "answer 1 8 "};
        QTest::newRow("names are case-sensitive")
            << feedOf("<code><ID>1</ID><Content>" + hex("inst|x") + "</Content></code>" +
                      answer(2, 3, "Ünïcode"))
            << QStringList{"answer 3 2 Ünïcode"};
        // With 200,000 nested elements, a walk that calls itself once per level could run out of
        // stack.
        QByteArray deep;
        for (int i = 0; i < 200000; ++i)
            deep += "<d>";
        deep += code(1, "inst|Deep");
        for (int i = 0; i < 200000; ++i)
            deep += "</d>";
        QTest::newRow("very deep nesting") << feedOf(deep) << QStringList{"code 1 inst|Deep"};
    }

    // Calls parseFeed directly, without a scan or the queue, so the expected events hold codes and
    // answers but no prompts.
    void theWalk()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, events);
        Phone phone(server.baseUrl());
        const FeedParse parse = phone.feed.parseFeed(body);
        QVERIFY2(parse.read, qPrintable(parse.error));
        QCOMPARE(phone.host.events, events);
    }

    void badFeedsStoreNothingAndTheTeamNamePromptStillFollows_data()
    {
        QTest::addColumn<QUrl>("base");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QByteArray>("feed");
        const QUrl here = server.baseUrl();
        QTest::newRow("unreachable server")
            << QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(ServerProcess::unusedPort()))
            << "flat" << QByteArray();
        QTest::newRow("no such event") << here << "nowhere" << QByteArray();
        // Empty but not null: the test writes this body to the server, while the null arrays in
        // the rows above mean that no feed is written.
        QTest::newRow("empty body") << here << "empty" << QByteArray("");
        QTest::newRow("not XML") << here << "text" << QByteArray("Quest closed, see you soon");
        // Code 1 is complete and well formed before the error. Since no event is expected for it,
        // nothing may be handed over until the whole document has been read.
        QTest::newRow("malformed")
            << here << "malformed" << QByteArray("<QuestFeed>" + code(1, "inst|x") + "<Code>");
        // The path asks the second server for one byte more than feedMaxBytes, the smallest body
        // over the limit.
        QTest::newRow("over the size cap")
            << odd.url(QStringLiteral("/bytes/%1/").arg(Http::feedMaxBytes + 1)) << "huge"
            << QByteArray();
    }

    void badFeedsStoreNothingAndTheTeamNamePromptStillFollows()
    {
        QFETCH(QUrl, base);
        QFETCH(QString, event);
        QFETCH(QByteArray, feed);
        if (!feed.isNull())
            QVERIFY(server.writeFeed(event, feed));
        Phone phone(base);
        phone.feed.questCodeScanned(event);
        phone.device.queue.advance(QuestFeed::delay);
        // The prompt is taken away and the team name asked for as after a good feed. No alert is
        // raised, and the event's name is stored although nothing was read.
        QCOMPARE(phone.host.events, QStringList{"showWaitPrompt"} + closing);
        QCOMPARE(phone.device.alerts.count(), 0);
        QCOMPARE(phone.device.preferences.string(Key::questName), event);
    }

    void badBodiesAreNotRead_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("none") << QByteArray();
        QTest::newRow("text") << QByteArray("404 Not Found");
        QTest::newRow("unclosed") << QByteArray("<QuestFeed><Code>");
        QTest::newRow("mismatched") << QByteArray("<QuestFeed></Feed>");
    }

    void badBodiesAreNotRead()
    {
        QFETCH(QByteArray, body);
        Phone phone(server.baseUrl());
        const FeedParse parse = phone.feed.parseFeed(body);
        // A refused body must give a reason and leave the host untouched, even where a code
        // element had been opened.
        QVERIFY(!parse.read);
        QVERIFY(!parse.error.isEmpty());
        QVERIFY(phone.host.events.isEmpty());
    }

    void aSlowServerGivesUpAtTheTimeOut()
    {
        Phone phone(odd.url("/slow/"));
        // This time-out passes in real time, unlike the queue's delay, so it is kept short.
        phone.device.http.setTimeout(200ms);
        phone.pending.logoPending = true;
        phone.feed.getQuestLogo("host.png", "mark.png");
        phone.feed.questCodeScanned("flat");
        phone.device.queue.advance(QuestFeed::delay);
        QCOMPARE(phone.host.events.first(), QString("showWaitPrompt"));
        // The entry skipped is the logo shown after the failed download. No codes follow the
        // closing calls, because the feed timed out too.
        QCOMPARE(phone.host.events.mid(2), closing);
        QVERIFY(!QFile::exists(phone.device.documents.filePath("host.png")));
    }

    // With a logo pending the order changes: logo, closing calls, then the codes. The wait prompt
    // appears once although both the logo request and the scan are under way.
    void logoStepsOwnThePromptWhenALogoIsPending()
    {
        Phone phone(server.baseUrl());
        phone.pending.logoPending = true;
        phone.feed.getQuestLogo("host.png", "mark.png");
        phone.feed.questCodeScanned("flat");
        QCOMPARE(phone.host.events, QStringList{"showWaitPrompt"});
        phone.device.queue.advance(QuestFeed::delay);
        QCOMPARE(phone.host.events,
                 (QStringList{"showWaitPrompt", "logo 40x20"} + closing + flatEvents));
        // The steps clear the flag themselves, so a later scan does not wait for a logo again.
        QVERIFY(!phone.pending.logoPending);
        QCOMPARE(fileBytes(phone.device.documents.filePath("host.png")), hostLogo);
        QCOMPARE(fileBytes(phone.device.documents.filePath("mark.png")), markLogo);
        QCOMPARE(phone.device.preferences.string(Key::logoName), QString("host.png"));
        QCOMPARE(phone.device.preferences.string(Key::picLogoName), QString("mark.png"));
        QCOMPARE(phone.device.queue.pending(), 0);
    }

    void logoFlags_data()
    {
        QTest::addColumn<QString>("logoName");
        QTest::addColumn<QString>("picLogoName");
        // The names expected in the request lines, in order and still percent-encoded, hosted-by
        // logo before watermark.
        QTest::addColumn<QStringList>("fetched");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("n: nothing fetched") << ""
                                            << "None" << QStringList{} << QStringList{};
        QTest::newRow("sn: hosted-by only")
            << "host.png"
            << "None" << QStringList{"host.png"} << QStringList{"logo 40x20"};
        QTest::newRow("p: watermark only")
            << ""
            << "mark.png" << QStringList{"mark.png"} << QStringList{};
        // One file in both roles is requested twice and shown once, because the watermark is not
        // handed to the host.
        QTest::newRow("b: one file for both")
            << "host.png"
            << "host.png" << QStringList{"host.png", "host.png"} << QStringList{"logo 40x20"};
        QTest::newRow("a name with a blank")
            << "hosted by.png"
            << "" << QStringList{"hosted%20by.png"} << QStringList{"logo 40x20"};
    }

    void logoFlags()
    {
        QFETCH(QString, logoName);
        QFETCH(QString, picLogoName);
        QFETCH(QStringList, fetched);
        QFETCH(QStringList, events);
        Phone phone(server.baseUrl());
        const QStringList logged = requestsDuring([&] {
            phone.pending.logoPending = true;
            phone.feed.getQuestLogo(logoName, picLogoName);
            phone.feed.questCodeScanned("flat");
            phone.device.queue.advance(QuestFeed::delay);
        });
        QCOMPARE(phone.host.events, QStringList{"showWaitPrompt"} + events + closing + flatEvents);
        QStringList logos;
        // A line such as "GET /QuestLogos/host.png HTTP/1.1" is cut at its blanks, and dropping
        // the 12 characters of the folder leaves "host.png".
        for (const QString& line : logged)
            if (line.startsWith("GET /QuestLogos/"))
                logos << line.section(' ', 1, 1).mid(int(qstrlen("/QuestLogos/")));
        QCOMPARE(logos, fetched);
        if (!logoName.isEmpty())
            QVERIFY(QFile::exists(phone.device.documents.filePath(logoName)));
        // "None" is stored by the interpreter when it reads the flag, not by the download.
        QCOMPARE(phone.device.preferences.string(Key::picLogoName),
                 picLogoName.isEmpty() || picLogoName == "None" ? std::optional<QString>()
                                                                : picLogoName);
    }

    void logosThatCannotBeUsedFallBackAndKeepTheName_data()
    {
        QTest::addColumn<QString>("name");
        // Says whether a request may reach the server at all; the next column says whether a file
        // may land in the documents folder. The names refused by their form have false in both.
        QTest::addColumn<bool>("fetched");
        QTest::addColumn<bool>("written");
        QTest::newRow("missing on the server") << "missing.png" << true << false;
        // The bytes are saved before they are tried as a picture, so this file exists although it
        // is never shown.
        QTest::newRow("not a picture") << "broken.png" << true << true;
        QTest::newRow("parent folder") << "../escape.png" << false << false;
        QTest::newRow("sub folder") << "logos/host.png" << false << false;
        QTest::newRow("dot dot") << ".." << false << false;
        QTest::newRow("dot") << "." << false << false;
        QTest::newRow("backslash") << "..\\escape.png" << false << false;
        QTest::newRow("control character") << "host\x01.png" << false << false;
        QTest::newRow("the quest database") << "sh.db" << false << false;
        QTest::newRow("the log file") << "brindlewick.log" << false << false;
        QTest::newRow("a journal of the database") << "sh.db-wal" << false << false;
        QTest::newRow("a challenge's picture") << "17.png" << false << false;
        QTest::newRow("longer than 255 bytes") << QString(252, u'a') + ".png" << false << false;
        // The limit counts UTF-8 bytes, not letters: 126 letters of two bytes each and the four of
        // ".png" make 256.
        QTest::newRow("256 bytes in 130 letters")
            << QString(126, QChar(0xe9)) + ".png" << false << false;
    }

    // The one check every caller of a logo name goes through.
    void logoFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << "host.png" << true;
        QTest::newRow("accented") << QString::fromUtf8("hôte.png") << true;
        // The longest name accepted: 251 letters and the four of ".png" make 255. The next row is
        // one byte longer.
        QTest::newRow("255 bytes") << QString(251, u'a') + ".png" << true;
        QTest::newRow("256 bytes") << QString(252, u'a') + ".png" << false;
        QTest::newRow("digits and another ending") << "17.jpg" << true;
        QTest::newRow("letters and digits") << "a17.png" << true;
        QTest::newRow("digits alone") << "17" << true;
        // Refused because it is digits followed by ".png", leading zeros included. The rows above
        // show that neither digits alone nor another ending is enough.
        QTest::newRow("challenge picture") << "0042.png" << false;
        QTest::newRow("bare ending") << ".png" << true;
        QTest::newRow("database") << "sh.db" << false;
        QTest::newRow("database journal") << "sh.db-journal" << false;
        QTest::newRow("log file") << "brindlewick.log" << false;
        QTest::newRow("outbox") << "outbox.db" << false;
        QTest::newRow("outbox log") << "outbox.db-wal" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("path") << "a/b.png" << false;
    }
    void logoFileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QCOMPARE(isLogoFileName(name), accepted);
    }

    void logosThatCannotBeUsedFallBackAndKeepTheName()
    {
        QFETCH(QString, name);
        QFETCH(bool, fetched);
        QFETCH(bool, written);
        Phone phone(server.baseUrl());
        // A file with known content takes the database's place, so a logo saved under that name
        // would show up as changed bytes.
        QFile database(phone.device.documents.filePath("sh.db"));
        QVERIFY(database.open(QIODevice::WriteOnly) && database.write("SQLite format 3") > 0);
        database.close();
        const QStringList logged = requestsDuring([&] {
            phone.pending.logoPending = true;
            // No quest code is scanned here, so the wait prompt and the closing calls come from
            // the logo steps alone.
            phone.feed.getQuestLogo(name, name);
            phone.device.queue.advance(QuestFeed::delay);
        });
        const bool asked = std::any_of(logged.begin(), logged.end(), [](const QString& line) {
            return line.contains("/QuestLogos/");
        });
        QCOMPARE(asked, fetched);
        QStringList files{"sh.db"};
        if (written)
            files << name;
        // The folder is listed by name, where "broken.png" comes before "sh.db", so the expected
        // list needs the same order.
        files.sort();
        QCOMPARE(QDir(phone.device.documents.path()).entryList(QDir::Files, QDir::Name), files);
        QCOMPARE(fileBytes(database.fileName()), QByteArray("SQLite format 3"));
        // Nothing landed beside the documents folder either.
        QStringList beside =
            QDir(phone.device.root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        beside.removeAll("Documents");
        beside.removeAll("preferences.ini");
        QCOMPARE(beside, QStringList{});
        // The hosted-by view falls back to the bundled picture, never the unusable file.
        const QImage fallback(QuestFeed::defaultLogoImage);
        // A null image would measure 0x0 and make the comparison below meaningless.
        QVERIFY(!fallback.isNull());
        const QString shown =
            QStringLiteral("logo %1x%2").arg(fallback.width()).arg(fallback.height());
        QCOMPARE(phone.host.events, (QStringList{"showWaitPrompt", shown} + closing));
        // Both names are kept even when they were refused or the download failed.
        QCOMPARE(phone.device.preferences.string(Key::logoName), name);
        QCOMPARE(phone.device.preferences.string(Key::picLogoName), name);
    }

    // Built by hand rather than as a Phone, because the queue and the host must outlive the feed
    // for the test to look at them.
    void droppingTheFeedDropsItsScheduledWork()
    {
        TestDevice device;
        device.settings.questServerBase = server.baseUrl();
        PendingHunt pending;
        RecordingHost host;
        {
            QuestFeed feed(device.platform, pending, host);
            pending.logoPending = true;
            feed.getQuestLogo("host.png", "");
            feed.questCodeScanned("flat");
        }
        // Destroying the feed must take its entries off the queue. One left behind would run into
        // a destroyed object at the next advance.
        QCOMPARE(device.queue.pending(), 0);
        device.queue.advance(QuestFeed::delay);
        QCOMPARE(host.events, QStringList{"showWaitPrompt"});
    }

private:
    // The request lines the server logged while `work` ran.
    QStringList requestsDuring(const std::function<void()>& work)
    {
        // The log keeps growing across tests, so only the lines after this position belong to the
        // work. The returned list also ends with the marker's own request, which callers filter
        // out by looking for the logo folder.
        const qsizetype start = server.requests().size();
        work();
        // A last request of our own: once it is logged, every earlier one is too.
        const QString marker = QStringLiteral("marker-%1").arg(++markers);
        Http http;
        http.get(QUrl(server.baseUrl().toString() + "QuestFeed.php?eventID=" + marker), 1000);
        server.waitForRequest(marker);
        return server.requests().mid(start);
    }

    QuestServerProcess server;
    OddHttpServer odd;
    // The two logos differ in size and therefore in bytes, so a mix-up between them shows in the
    // events and in the saved files.
    const QByteArray hostLogo = png(40, 20);
    const QByteArray markLogo = png(30, 30);
    int markers = 0;
};

QTEST_GUILESS_MAIN(QuestFeedTest)
#include "tst_questfeed.moc"
