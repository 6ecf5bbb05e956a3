/*
 * Takes one hunt file through the organiser program and reads the results back with the app's own
 * code. The served feed goes through QuestFeed into a host that records its calls, while the PDF
 * sheet and the code images are decoded as QR codes and compared with the expected records.
 * Further tests run the organiser twice into one images folder, check that it refuses a folder
 * with foreign files, and compare the demo event in the source tree with a fresh run. The tests
 * share one temporary folder, filled by initTestCase, and write their output under different names
 * in it.
 */
#include <QtTest>

#include <QPdfDocument>
#include <QProcess>
#include <QTemporaryDir>

#include "common/CodeImages.h"
#include "common/TestDevice.h"
#include "hunt/PendingHunt.h"
#include "scan/BarcodeDecoder.h"
#include "store/FeedHost.h"
#include "store/HexRecord.h"
#include "store/QuestFeed.h"

namespace {

// What the app's feed parser hands over, in order.
class RecordingHost : public FeedHost {
public:
    // Codes and answers go into one list, so comparing it also checks that the answers arrive
    // directly after the code they belong to.
    QStringList events;
    void showWaitPrompt() override {}
    void removeWaitPrompt() override {}
    void teamNamePrompt() override {}
    void checkQuestCode(qint64 codeId, const std::optional<QString>& record) override
    {
        events << QStringLiteral("code %1 %2").arg(codeId).arg(record.value_or("<none>"));
    }
    void saveAnswerData(qint64 answerId, qint64 codeId, const QString& answer) override
    {
        // The free text is filled in last, so a percent sign with a digit in an answer could not
        // be taken for a place marker by a later arg().
        events << QStringLiteral("answer %1 %2 %3").arg(answerId).arg(codeId).arg(answer);
    }
    QSizeF showHostedByLogo(const QImage&) override { return {}; }
};

// Every category, in the feed and printed; accents, a range, negative points, far places.
const QByteArray everyCategory = R"(event = "harbour"
minutes = 75
logo = "logo.png"

[[code]]
id = 1
category = "instructions"
text = "Find every code on the quay."
[[code]]
id = 2
category = "rule"
text = "No swimming."
[[code]]
id = 3
category = "trivia"
title = "Lighthouse"
description = "How many steps?"
points = [2, 8]
[[code]]
id = 4
category = "multiple choice"
title = "Flag"
description = "Which flag flies on the mast?"
points = 4
answers = ["Blue Peter", "Café au lait", "None"]
[[code]]
id = 5
category = "action"
title = "Knot"
description = "Tie a bowline."
[[code]]
id = 6
category = "photo"
title = "Gulls"
description = "Photograph three gulls."
points = 6
[[code]]
id = 7
category = "picture action"
title = "Crew"
description = "Pose as a ship's crew."
points = [1, 3]
[[code]]
id = 8
category = "drawing"
title = "Map"
description = "Draw the harbour."
points = 5
[[code]]
id = 9
category = "check-in"
title = "Pier"
description = "Stand at the end of the pier."
points = 10
latitude = -33.8568
longitude = 151.2153
[[code]]
id = 10
category = "prize"
prize = "Sailor's Hat"

[[code]]
id = 101
printed = true
category = "trivia"
title = "Anchor"
description = "What is the anchor made of?"
points = 3
[[code]]
id = 102
printed = true
category = "action"
title = "Shanty"
description = "Sing a sea shanty."
points = [0, 0]
[[code]]
id = 103
printed = true
category = "photo"
title = "Boats"
description = "Photograph a red boat."
points = 7
[[code]]
id = 104
printed = true
category = "actpic"
title = "Oars"
description = "Row on dry land."
points = 2
[[code]]
id = 105
printed = true
category = "draw"
title = "Fish"
description = "Draw a fish."
points = 1
[[code]]
id = 106
printed = true
category = "chkin"
title = "Buoy"
description = "Wave at the buoy."
points = 9
latitude = 64.1
longitude = -21.9
[[code]]
id = 107
printed = true
category = "prize"
prize = "Brass Compass"
[[code]]
id = 108
printed = true
category = "points"
points = 5
[[code]]
id = 109
printed = true
category = "points"
points = -3
[[code]]
id = 110
printed = true
category = "points"
points = [-2, 4]
[[code]]
id = 111
printed = true
category = "trivia"
title = "Crêpes"
description = "Which café sells crêpes?"
points = 2
[[code]]
id = 112
printed = true
category = "photo"
title = "Sunset"
description = "Catch the sun going down."
points = 4
[[code]]
id = 113
printed = true
category = "draw"
title = "Ship"
description = "Draw the tall ship."
points = 3
)";

// The ten codes without `printed = true`, in hunt file order. The long category names of the file
// come out short ("picture action" as actpic, "check-in" as chkin), a single points value fills
// both ends of the range, and the action without points gets "0|0". The answers are numbered from
// 1 and carry the id of their code, 4.
const QStringList feedEvents{
    "code 1 inst|Find every code on the quay.",
    "code 2 rule|x|No swimming.",
    "code 3 trivia|x|2|8|Lighthouse|How many steps?",
    "code 4 multi|x|4|4|Flag|Which flag flies on the mast?",
    "answer 1 4 Blue Peter",
    "answer 2 4 Café au lait",
    "answer 3 4 None",
    "code 5 action|x|0|0|Knot|Tie a bowline.",
    "code 6 photo|x|6|6|Gulls|Photograph three gulls.",
    "code 7 actpic|x|1|3|Crew|Pose as a ship's crew.",
    "code 8 draw|x|5|5|Map|Draw the harbour.",
    "code 9 chkin|x|10|10|Pier|Stand at the end of the pier.|-33.8568|151.2153",
    "code 10 prize|x|Sailor's Hat",
};

// The 75 minutes of the hunt are split into hours and minutes, "1|15". The order matters: the
// start code is expected on the first page and in the first image, the quest code on the second.
const QStringList coverRecords{"start|1|15", "quest|1|15|harbour|s|logo.png"};
// Kept in hunt file order, not sorted: the sheet test cuts this list into pages and the images
// test compares it as it stands. Unlike the feed records, these end with the id of their code.
const QStringList cardRecords{
    "trivia|x|3|3|Anchor|What is the anchor made of?|101",
    "action|x|0|0|Shanty|Sing a sea shanty.|102",
    "photo|x|7|7|Boats|Photograph a red boat.|103",
    "actpic|x|2|2|Oars|Row on dry land.|104",
    "draw|x|1|1|Fish|Draw a fish.|105",
    "chkin|x|9|9|Buoy|Wave at the buoy.|64.1|-21.9|106",
    "prize|x|Brass Compass|107",
    "points|a|5|5|108",
    "points|a|-3|-3|109",
    "points|a|-2|4|110",
    "trivia|x|2|2|Crêpes|Which café sells crêpes?|111",
    "photo|x|4|4|Sunset|Catch the sun going down.|112",
    "draw|x|3|3|Ship|Draw the tall ship.|113",
};

bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // True only when the file took all the bytes; the QFile is closed on return, so a process
    // started afterwards finds the complete content.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray read(const QString& path)
{
    QFile file(path);
    // The placeholder keeps a file that cannot be opened apart from one that is empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

int organiser(const QString& folder, const QStringList& arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    // Passes the organiser's error text on to the test's own error output, so the reason for a
    // failed run stands in the test log.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(LARKWAY_ORGANISER), arguments);
    // Also false when the program could not be started; that, a timeout and a crash all give -1,
    // which no exit status expected here equals.
    if (!process.waitForFinished(120000))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The records of every QR code on a page, read back as the app's scanner reads them.
QStringList recordsOn(QPdfDocument& pdf, int page)
{
    // Page sizes are in points of 1/72 inch. An A4 page of 595 x 842 points becomes 1653 x 2339
    // pixels at this scale.
    const QSizeF points = pdf.pagePointSize(page);
    const double scale = 200.0 / 72; // 200 dots per inch
    const QImage image = pdf.render(page, (points * scale).toSize());
    QStringList records;
    for (const Symbol& symbol : BarcodeDecoder::decode(image))
        records << stringFromHexString(symbol.data).value_or("<odd hex>");
    // Sorted so that the result does not depend on the order in which the decoder finds the codes
    // of a page; callers must compare with a sorted list.
    records.sort();
    return records;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class OrganiserRoundTripTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QVERIFY(write(folder.filePath("hunt.toml"), everyCategory));
        QVERIFY(write(folder.filePath("logo.png"), logo));
    }

    void theFeedReadsBackThroughTheAppsParser()
    {
        QCOMPARE(organiser(folder.path(), {"feed", "hunt.toml", "-o", "served"}), 0);
        QCOMPARE(read(folder.filePath("served/logos/logo.png")), logo);

        TestDevice device;
        PendingHunt pending;
        RecordingHost host;
        // The device, pending hunt and host are declared before the feed, so they are still alive
        // for as long as the feed exists.
        QuestFeed feed(device.platform, pending, host);
        const FeedParse parse =
            feed.parseFeed(read(folder.filePath("served/events/harbour/feed.xml")));
        // Checked before the events, so that a feed that does not parse is reported with the
        // parser's own error.
        QVERIFY2(parse.read, qPrintable(parse.error));
        QCOMPARE(host.events, feedEvents);
        QCOMPARE(parse.walk.codes, 10);
        QCOMPARE(parse.walk.answers, 3);
    }

    // Qt Test runs the function of the same name without "_data" once for each row. The column
    // names and types must match its QFETCH lines.
    void everyQrCodeOfTheSheetGivesItsRecord_data()
    {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<int>("cards");
        QTest::addColumn<QSizeF>("pagePoints");
        QTest::newRow("A4, 6 a page") << "a4" << 6 << QSizeF(595, 842);
        QTest::newRow("Letter, 8 a page") << "letter" << 8 << QSizeF(612, 792);
    }

    void everyQrCodeOfTheSheetGivesItsRecord()
    {
        QFETCH(QString, paper);
        QFETCH(int, cards);
        QFETCH(QSizeF, pagePoints);
        const QString pdfPath = folder.filePath(paper + ".pdf");
        QCOMPARE(organiser(folder.path(), {"sheet", "hunt.toml", "-o", pdfPath, "--paper", paper,
                                           "--cards", QString::number(cards)}),
                 0);
        QPdfDocument pdf;
        QCOMPARE(pdf.load(pdfPath), QPdfDocument::Error::None);
        // Rounds up: the 13 cards need (13 + 5) / 6 = 3 pages at six a page and (13 + 7) / 8 = 2
        // at eight. With the two cover pages that makes 5 and 4.
        const int cardPages = int((cardRecords.size() + cards - 1) / cards);
        const int coverPages = int(coverRecords.size());
        QCOMPARE(pdf.pageCount(), coverPages + cardPages);
        for (int page = 0; page < pdf.pageCount(); ++page)
            QCOMPARE(pdf.pagePointSize(page).toSize(), pagePoints.toSize());

        // The start and quest codes each have a page to themselves: a camera, or Open Image on
        // the page, finds that one code and no other.
        for (int page = 0; page < coverPages; ++page)
            QCOMPARE(recordsOn(pdf, page), QStringList{coverRecords[page]});
        // mid() stops at the end of the list, so the last page may hold fewer cards: at six a
        // page, the third card page starts at record 12 and expects that one alone.
        for (int page = coverPages; page < pdf.pageCount(); ++page)
            QCOMPARE(recordsOn(pdf, page),
                     sorted(cardRecords.mid((page - coverPages) * cards, cards)));
        // The cards say in words what each code is (the PDF's text loses some blanks).
        QString words;
        // All white space is taken out, which is why the expected words below are written without
        // blanks, as in "BrassCompass".
        for (int page = coverPages; page < pdf.pageCount(); ++page)
            words += pdf.getAllText(page).text().remove(QRegularExpression("\\s"));
        for (const char* text : {"Anchor", "Crêpes", "BrassCompass", "+5points", "-3points",
                                 "-2to+4points", "check-in", "pictureaction"})
            QVERIFY2(words.contains(QString::fromUtf8(text)), text);
    }

    void codeImagesHoldTheSameRecords()
    {
        const QString images = folder.filePath("images");
        QCOMPARE(organiser(folder.path(), {"sheet", "hunt.toml", "--images", images}), 0);
        // Sorted by name, which is also the order of the sheet, because the names start with a
        // two-digit number.
        const QStringList files = QDir(images).entryList({"*.png"}, QDir::Files, QDir::Name);
        QCOMPARE(files.size(), coverRecords.size() + cardRecords.size());
        QCOMPARE(files.first(), "01-start-code.png");
        // Numbers 01 and 02 are the start and quest codes, so 10 is the eighth card, the one worth
        // 5 points. The signs are spelled out as "plus" and "minus" in the names.
        QCOMPARE(files[9], "10-points-plus-5.png");
        QCOMPARE(files[10], "11-points-minus-3.png");
        QStringList records;
        for (const QString& file : files) {
            const QList<Symbol> symbols = BarcodeDecoder::decode(QImage(images + '/' + file));
            // Has to come before symbols[0]: QCOMPARE leaves the function when it fails, so an
            // image without a code never reaches the indexing.
            QCOMPARE(symbols.size(), 1);
            records << stringFromHexString(symbols[0].data).value_or("<odd hex>");
        }
        // Compared without sorting, so this also proves that the numbering follows the order of
        // the sheet.
        QCOMPARE(records, coverRecords + cardRecords);
    }

    // A second run into the same folder leaves exactly its own images: none of the first run's
    // (its start code would still scan) and nothing of the organiser's touched.
    void theImagesFolderHoldsExactlyThisSheet()
    {
        const QString images = folder.filePath("rerun");
        QCOMPARE(organiser(folder.path(), {"sheet", "hunt.toml", "--images", images}), 0);
        QCOMPARE(QDir(images).entryList(QDir::Files).size(),
                 coverRecords.size() + cardRecords.size());

        // Without a start code and with a single card, this hunt needs two images where the first
        // run left fifteen.
        QVERIFY(write(folder.filePath("smaller.toml"), "event = \"harbour\"\nminutes = 30\n"
                                                       "start_code = false\n[[code]]\nid = 1\n"
                                                       "printed = true\ncategory = \"prize\"\n"
                                                       "prize = \"Oar\"\n"));
        QCOMPARE(organiser(folder.path(), {"sheet", "smaller.toml", "--images", images}), 0);
        QStringList records;
        // Hidden, system and folder entries are listed as well, so leftovers that a plain file
        // listing would pass over also fail the comparison.
        const QStringList files = QDir(images).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        QCOMPARE(files, (QStringList{"01-quest-code.png", "02-prize-oar.png"}));
        for (const QString& file : files)
            for (const Symbol& symbol : BarcodeDecoder::decode(QImage(images + '/' + file)))
                records << stringFromHexString(symbol.data).value_or("<odd hex>");
        QCOMPARE(records, (QStringList{"quest|0|30|harbour", "prize|x|Oar|1"}));

        // Anything else there is the organiser's: the run is refused and nothing changes.
        QVERIFY(write(images + "/notes.txt", "my notes"));
        // Named like one of the kit's images and holding a real QR code, yet it must count as a
        // foreign file and be listed in the refusal.
        QVERIFY(write(images + "/03-trivia-my-own.png",
                      CodeImages::fileBytes(CodeImages::qrCode(QString("mine")), "PNG")));
        // Started by hand because the organiser() helper forwards the error output, and here its
        // exact text is compared.
        QProcess process;
        process.setWorkingDirectory(folder.path());
        process.start(QStringLiteral(LARKWAY_ORGANISER),
                      {"sheet", "hunt.toml", "-o", "refused.pdf", "--images", images});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()).trimmed(),
                 "larkway-organiser: " + images +
                     " holds files that are not code images of this kit (03-trivia-my-own.png, "
                     "notes.txt); give an empty folder, or one that holds only the images of an "
                     "earlier sheet");
        // The images of the earlier run must still be there too: a refused run does not clear the
        // folder first.
        QCOMPARE(QDir(images).entryList(QDir::Files, QDir::Name),
                 (QStringList{"01-quest-code.png", "02-prize-oar.png", "03-trivia-my-own.png",
                              "notes.txt"}));
        QCOMPARE(read(images + "/notes.txt"), "my notes");
        // The refusal covers the whole run, so the PDF asked for in the same command must not be
        // there either.
        QVERIFY(!QFile::exists(folder.filePath("refused.pdf")));
    }

    // The demo `make run` serves is what its hunt file writes.
    void theCommittedDemoEventIsItsHuntFile()
    {
        const QString demo = QStringLiteral(LARKWAY_SOURCE_DIR "/tools/quest-server/demo");
        // Runs inside the demo folder so that demo.toml is found there, but writes to the
        // temporary folder, which leaves the source tree as it was.
        QCOMPARE(organiser(demo, {"feed", "demo.toml", "-o", folder.filePath("demo")}), 0);
        for (const char* file :
             {"events/demo/feed.xml", "logos/demo_logo.png", "logos/demo_watermark.png"})
            QVERIFY2(read(folder.filePath("demo/") + file) == read(demo + '/' + file), file);
    }

private:
    // Removed together with the test object. Tests must keep to output names of their own in here,
    // such as served, images, rerun and demo.
    QTemporaryDir folder;
    // The same bytes are the input that initTestCase writes and the copy expected in the served
    // folder.
    const QByteArray logo = CodeImages::fileBytes(CodeImages::noCode(60, 40), "PNG");
};

QTEST_MAIN(OrganiserRoundTripTest)
#include "tst_organiserroundtrip.moc"
