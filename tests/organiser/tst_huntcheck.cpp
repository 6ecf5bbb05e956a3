/*
 * Runs the organiser's command line as a separate process on small hunt files and compares its
 * exit code, output and messages. Most tests are data-driven: a _data function lists hunts with
 * the expected stderr, and the function of the same name writes each to hunt.toml in one shared
 * temporary folder and runs a verb on it. initTestCase() comes first, since it fills that folder
 * with the pictures the hunts name. Exit code 1 stands for a hunt that is refused or cannot be
 * read, 2 for a wrong command line, and 0 for success, warnings included.
 */
#include <QtTest>

#include <QProcess>
#include <QTemporaryDir>

#include "common/CodeImages.h"

namespace {

struct Run {
    // Stays -1 when the process does not start, crashes or outlives the time limit, so it equals
    // none of the codes 0, 1 and 2 the tests expect.
    int status = -1;
    QStringList errors; // stderr, line by line
    QByteArray output;
};

// Runs the organiser in `folder` (so the hunt file is named "hunt.toml" in what it prints).
Run organiser(const QString& folder, const QStringList& arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(LARKWAY_ORGANISER), arguments);
    Run run;
    // A failed start returns false here as well. On a timeout the destructor of `process` kills
    // the program, so it does not run on into the next row.
    if (!process.waitForFinished(60000))
        return run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // The newline after the last message would leave an empty string at the end of the list;
    // dropping it lets the list equal the expected one.
    run.errors = QString::fromUtf8(process.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    run.output = process.readAllStandardOutput();
    return run;
}

// Replaces the whole file, since WriteOnly truncates: a short hunt keeps nothing of a longer one
// before it. The folder must already exist.
bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The top of most fixtures: lines 1 and 2.
const QByteArray head = "event = \"park\"\nminutes = 60\n";

// A whole trivia code from line 3 to line 8 (after `head`), `extra` from line 9 on.
QByteArray trivia(qint64 id = 1, const QByteArray& extra = {})
{
    // The id is all that differs between two calls without `extra`, which the duplicate record row
    // needs. `extra` must end in a newline if more text follows it.
    return "[[code]]\nid = " + QByteArray::number(id) +
           "\ncategory = \"trivia\"\ntitle = \"Bridge\"\ndescription = \"Count the arches.\"\n"
           "points = 5\n" +
           extra;
}

// Repeats an eight-letter phrase until the size is reached, then cuts: 1173 takes 147 phrases,
// 1176 letters, and loses the last 3. The text is ASCII, so its size is also its number of bytes,
// on which the record sizes expected below depend.
QString longText(int size)
{
    QString text;
    while (text.size() < size)
        text += QStringLiteral("walk on ");
    return text.left(size);
}

} // namespace

class HuntCheckTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QVERIFY(QDir(folder.path()).mkpath("logos"));
        QVERIFY(QDir(folder.path()).mkpath("other"));
        const QByteArray png = CodeImages::fileBytes(CodeImages::noCode(40, 30), "PNG");
        QVERIFY(write(folder.filePath("logos/park.png"), png));
        QVERIFY(write(folder.filePath("logos/17.png"), png));
        QVERIFY(write(folder.filePath("logos/park.jpg"),
                      CodeImages::fileBytes(CodeImages::noCode(40, 30), "JPEG")));
        // Same name as logos/park.png but another size, so the bytes differ: this pair must be
        // refused. The two same.png files share both name and bytes and must pass.
        QVERIFY(write(folder.filePath("other/park.png"),
                      CodeImages::fileBytes(CodeImages::noCode(50, 50), "PNG")));
        QVERIFY(write(folder.filePath("other/same.png"), png));
        QVERIFY(write(folder.filePath("logos/same.png"), png));
        QVERIFY(write(folder.filePath("logos/park.gif"), "GIF89a\x01\x00\x01\x00"));
        // Twenty bytes hold the 8-byte PNG signature, the 8-byte head of the first chunk and the
        // width, so the file still looks like a PNG but cannot be decoded. That separates the
        // "damaged" message from the "not a PNG or JPEG" one.
        QVERIFY(write(folder.filePath("logos/cut.png"), png.left(20)));
        // As large as the app downloads, and a byte more; sparse, so nothing is written.
        QVERIFY(write(folder.filePath("logos/full.png"), png));
        // resize() pads the file after the end of the picture, which stays readable. With 16777216
        // bytes this one must be accepted, and huge.png, with 16777217, refused.
        QVERIFY(QFile::resize(folder.filePath("logos/full.png"), 16 * 1024 * 1024));
        QVERIFY(write(folder.filePath("logos/huge.png"), png));
        QVERIFY(QFile::resize(folder.filePath("logos/huge.png"), 16 * 1024 * 1024 + 1));
        // A watermark of more pixels than the app lays over a photo (64 Mi), one bit each.
        QImage wide(8200, 8200, QImage::Format_Mono);
        // 8200 × 8200 is 67,240,000 pixels, just over 8192 × 8192 = 67,108,864. At one bit each
        // that is about 8.4 MB even uncompressed, under the 16 MiB limit, so only the pixel count
        // can be refused.
        wide.fill(1);
        QVERIFY(wide.save(folder.filePath("logos/wide.png")));
    }

    void everyErrorHasItsLineAndMessage_data()
    {
        QTest::addColumn<QByteArray>("hunt");
        QTest::addColumn<QStringList>("expected");

        const auto e = [](int line, const QString& message) {
            return QStringLiteral("hunt.toml:%1: error: %2").arg(line).arg(message);
        };
        QTest::newRow("unknown category")
            << head + "[[code]]\nid = 1\ncategory = \"trivai\"\n"
            << QStringList{e(5, "unknown category \"trivai\" (one of: trivia, action, multiple "
                                "choice, photo, picture action, drawing, check-in, prize, points, "
                                "instructions, rule)")};
        QTest::newRow("missing field")
            << head + "[[code]]\nid = 1\ncategory = \"trivia\"\ntitle = \"Bridge\"\npoints = 5\n"
            << QStringList{e(3, "code 1 (trivia) has no \"description\"")};
        // A code without an id is named by its category alone, and one without a category by
        // neither, so the line number tells them apart. One missing field does not hide the next:
        // the first code gets two messages.
        QTest::newRow("missing id and category")
            << head + "[[code]]\ncategory = \"prize\"\n[[code]]\nid = 2\n"
            << QStringList{e(3, "code (prize) has no \"id\""),
                           e(3, "code (prize) has no \"prize\""), e(5, "code has no \"category\"")};
        QTest::newRow("missing event and length")
            << QByteArray("start_code = true\n")
            << QStringList{e(1, "the hunt has no \"event\" id"),
                           e(1, "the hunt has no length in \"minutes\"")};
        QTest::newRow("points not a number")
            << head + "[[code]]\nid = 1\ncategory = \"points\"\nprinted = true\npoints = \"five\"\n"
            << QStringList{e(7, "\"points\" must be a whole number or [lowest, highest], not "
                                "\"five\"")};
        QTest::newRow("minutes not a number")
            << QByteArray("event = \"park\"\nminutes = 1.5\n")
            << QStringList{e(2, "\"minutes\" must be a whole number, not 1.5")};
        QTest::newRow("minutes out of range") << QByteArray("event = \"park\"\nminutes = -5\n")
                                              << QStringList{e(2, "\"minutes\" must be 0 or more")};
        QTest::newRow("latitude not a number")
            << head + "[[code]]\nid = 1\ncategory = \"check-in\"\ntitle = \"Gate\"\n"
                      "description = \"At the gate.\"\npoints = 5\nlatitude = \"north\"\n"
                      "longitude = 0\n"
            << QStringList{e(9, "\"latitude\" must be a number, not \"north\"")};
        QTest::newRow("points range upside down")
            << head + "[[code]]\nid = 1\ncategory = \"photo\"\ntitle = \"Gate\"\n"
                      "description = \"At the gate.\"\npoints = [10, 5]\n"
            << QStringList{e(8, "points range [10, 5] is upside down: the lowest comes first")};
        QTest::newRow("duplicate code id")
            << head + trivia(1) + "[[code]]\nid = 1\ncategory = \"prize\"\nprize = \"Acorn\"\n"
            << QStringList{e(9, "code id 1 is used twice (first on line 3)")};
        // The ids differ, but the records come out equal, so the id is no part of a record. The
        // later code is reported, with the line of the earlier one.
        QTest::newRow("duplicate record")
            << head + trivia(1) + trivia(2)
            << QStringList{e(9, "code 2 holds the same record as the code on line 3: the app "
                                "would refuse it as already scanned")};
        // 17.png is a readable picture in the folder and sh.db does not exist there, yet each gets
        // this one message: a refused name ends the checks of that logo.
        QTest::newRow("logo name the app refuses")
            << head + "logo = \"logos/17.png\"\nwatermark = \"sh.db\"\n"
            << QStringList{e(3, "the app refuses \"17.png\" as a logo name"),
                           e(4, "the app refuses \"sh.db\" as a logo name")};
        QTest::newRow("logo file missing")
            << head + "logo = \"logos/gone.png\"\n"
            << QStringList{e(3, "no such logo file: logos/gone.png")};
        // TOML allows nan and inf as numbers. NaN compares false with everything, so a test for
        // "below -90 or above 90" alone would let it through; the third message requires that it
        // is caught.
        QTest::newRow("no place on Earth")
            << head +
                   "[[code]]\nid = 1\ncategory = \"chkin\"\ntitle = \"Gate\"\n"
                   "description = \"At the gate.\"\npoints = 5\nlatitude = 91\n"
                   "longitude = -180.5\n"
                   "[[code]]\nid = 2\ncategory = \"chkin\"\ntitle = \"Pole\"\n"
                   "description = \"At the pole.\"\npoints = 5\nlatitude = nan\nlongitude = inf\n"
            << QStringList{e(9, "latitude 91 is no place on Earth (-90 to 90)"),
                           e(10, "longitude -180.5 is no place on Earth (-180 to 180)"),
                           e(17, "latitude nan is no place on Earth (-90 to 90)"),
                           e(18, "longitude inf is no place on Earth (-180 to 180)")};
        QTest::newRow("separator inside a field")
            << head + "[[code]]\nid = 1\ncategory = \"trivia\"\ntitle = \"Left|Right\"\n"
                      "description = \"Which way?\"\npoints = 5\n"
            << QStringList{e(6, "\"title\" holds a \"|\", which would split the record")};
        QTest::newRow("separator in the event id")
            << QByteArray("event = \"park|2\"\nminutes = 60\n")
            << QStringList{e(1, "\"event\" holds a \"|\", which would split the record")};
        // With this title and these points a record is 20 bytes longer than its description: 1400
        // letters give the 1420 in the message. The dense rows of warningsDoNotFail use 1173
        // letters, 1193 bytes, which still fit.
        QTest::newRow("record too long for a QR code")
            << head +
                   "[[code]]\nid = 1\nprinted = true\ncategory = \"trivia\"\ntitle = \"Epic\"\n"
                   "description = \"" +
                   longText(1400).toUtf8() + "\"\npoints = 5\n"
            << QStringList{e(3, "code 1 is too long for a QR code at error correction Q (1420 "
                                "bytes); shorten its texts")};
        QTest::newRow("printed multiple choice, points in the feed")
            << head +
                   "[[code]]\nid = 1\nprinted = true\ncategory = \"multiple choice\"\n"
                   "title = \"Year\"\ndescription = \"When?\"\npoints = 5\nanswers = [\"1887\"]\n"
                   "[[code]]\nid = 2\ncategory = \"points\"\npoints = 5\n"
            << QStringList{e(3, "code 1 (multiple choice) cannot be printed: the app takes it "
                                "only from the feed"),
                           e(11, "code 2 (points) must be printed: the feed cannot carry points")};
        QTest::newRow("unknown and misplaced fields")
            << head + trivia(1, "answers = [\"Red\"]\nprinetd = true\n")
            << QStringList{e(9, "a trivia code has no \"answers\""),
                           e(10, "unknown field \"prinetd\"")};
        QTest::newRow("logo and watermark: two files of one name")
            << head + "logo = \"logos/park.png\"\nwatermark = \"other/park.png\"\n"
            << QStringList{e(4, "the logo logos/park.png and the watermark other/park.png are "
                                "different files with the same name, \"park.png\", and the "
                                "server would keep only one: rename one")};
        QTest::newRow("logos the app would not show")
            << head + "logo = \"logos/park.gif\"\nwatermark = \"logos/cut.png\"\n"
            << QStringList{e(3, "logos/park.gif is not a PNG or JPEG picture, the only logos the "
                                "app shows"),
                           e(4, "logos/cut.png is a damaged picture the app cannot read")};
        QTest::newRow("logo larger than the app downloads, watermark of too many pixels")
            << head + "logo = \"logos/huge.png\"\nwatermark = \"logos/wide.png\"\n"
            << QStringList{e(3, "logos/huge.png is 16777217 bytes, more than the 16 MiB the app "
                                "downloads for a logo"),
                           e(4, "logos/wide.png has 8200 × 8200 pixels; the app lays a watermark "
                                "of at most 64 megapixels over a photo")};
        // Both numbers lie one past an end of the 32-bit range. TOML integers have 64 bits, so
        // they parse, and the organiser itself has to refuse them. The bounds themselves pass in
        // the row with the largest ids.
        QTest::newRow("numbers beyond 32 bits")
            << head + "[[code]]\nid = 2147483648\ncategory = \"points\"\nprinted = true\n"
                      "points = [-2147483649, 5]\n"
            << QStringList{e(4, "\"id\" 2147483648 is beyond the app's 32-bit numbers "
                                "(-2147483648 to 2147483647)"),
                           e(7, "\"points\" -2147483649 is beyond the app's 32-bit numbers "
                                "(-2147483648 to 2147483647)")};
        QTest::newRow("a NUL in a text")
            << head + trivia(1, "[[code]]\nid = 2\ncategory = \"multi\"\ntitle = \"Year\"\n"
                                "description = \"Wh\\u0000en?\"\npoints = 1\n"
                                "answers = [\"1887\", \"\\u0000\"]\n")
            << QStringList{e(13, "\"description\" holds a NUL character (\\u0000), which the app "
                                 "cannot show"),
                           e(15, "\"answers\" holds a NUL character (\\u0000), which the app "
                                 "cannot show")};
        // A title of one space counts as empty. The third code's prize is empty too, but it is not
        // printed, has no card and must give no message.
        QTest::newRow("a printed card without a name")
            << head + "[[code]]\nid = 1\nprinted = true\ncategory = \"photo\"\ntitle = \" \"\n"
                      "description = \"A photo.\"\npoints = 5\n"
                      "[[code]]\nid = 2\nprinted = true\ncategory = \"prize\"\nprize = \"\"\n"
                      "[[code]]\nid = 3\ncategory = \"prize\"\nprize = \"\"\n"
            << QStringList{e(7, "code 1 (photo) is printed with an empty \"title\": its card "
                                "would have no name"),
                           e(14, "code 2 (prize) is printed with an empty \"prize\": its card "
                                 "would have no name")};
        // The size in the message is a little over twice the 16777300 letters: doubled they make
        // 33554600, already past 32 MiB = 33554432, and 171 bytes come on top.
        QTest::newRow("a feed larger than the app downloads")
            << head +
                   "[[code]]\nid = 1\ncategory = \"trivia\"\ntitle = \"Epic\"\ndescription = \"" +
                   QByteArray(16777300, 'w') + "\"\npoints = 5\n"
            << QStringList{e(1, "the feed is 33554771 bytes, more than the 32 MiB the app "
                                "downloads (it would store none of it): print some codes or "
                                "shorten their texts")};
        // Deeper than toml++'s stack: refused before it reads them, whatever the verb.
        const QString deep = QStringLiteral("keys, tables and lists nest more than 64 levels deep "
                                            "here");
        QTest::newRow("50,000 dotted keys")
            << head + "a" + QByteArray(".a").repeated(49999) + " = 1\n"
            << QStringList{e(3, deep)};
        QTest::newRow("a deep header, after strings and comments that look deep")
            << head + "# [a.a.a.a]\nx = \"a.a.a.{[\"\ny = '''\n[[a.a]]\n'''\n[" +
                   QByteArray("a.").repeated(30000) + "a]\n"
            << QStringList{e(8, deep)};
        // Forty times "{a = [" opens 80 tables and lists inside the outer list, past the limit of
        // 64. None is closed, yet the depth is the only error reported.
        QTest::newRow("inline tables and lists inside each other")
            << head + "x = [\n" + QByteArray("{a = [").repeated(40) + "\n"
            << QStringList{e(4, deep)};
        // Neither line is too deep alone: the header has 41 keys and the line under it 31.
        // Together they make 72, so the depth of a header must be added to that of the keys below
        // it.
        QTest::newRow("dotted keys in a table under a deep header")
            << head + "[" + QByteArray("t.").repeated(40) + "t]\n" + QByteArray("k.").repeated(30) +
                   "k = 1\n"
            << QStringList{e(4, deep)};
        // What follows the prefix is the parser's own wording, so only file, line and kind are
        // fixed. The test function recognises this row by its name, which must stay the same in
        // both places.
        QTest::newRow("not TOML") << head + "[[code]]\ntitle = \"open\n"
                                  << QStringList{QStringLiteral("hunt.toml:4: error: ")};
    }

    void everyErrorHasItsLineAndMessage()
    {
        QFETCH(QByteArray, hunt);
        QFETCH(QStringList, expected);
        QVERIFY(write(folder.filePath("hunt.toml"), hunt));
        const Run run = organiser(folder.path(), {"check", "hunt.toml"});
        QCOMPARE(run.status, 1);
        if (QByteArray(QTest::currentDataTag()) == "not TOML") {
            QCOMPARE(run.errors.size(), 1);
            QVERIFY2(run.errors[0].startsWith(expected[0]), qPrintable(run.errors[0]));
            return;
        }
        // The whole list is compared, so an extra message, a warning included, or a different
        // order fails the row.
        QCOMPARE(run.errors, expected);
        // The other verbs refuse a hunt with errors the same way.
        const Run feed = organiser(folder.path(), {"feed", "hunt.toml", "-o", "out"});
        QCOMPARE(feed.status, 1);
        QCOMPARE(feed.errors, expected);
        // `out` is relative to the working directory and would appear in the shared folder. None
        // of the tests here makes a successful feed, so a folder found now would come from a
        // refused one.
        QVERIFY(!QFile::exists(folder.filePath("out")));
    }

    // Rows with an empty expected list demand silence. Several are the near misses of the error
    // rows above, such as a logo of exactly the largest size.
    void warningsDoNotFail_data()
    {
        QTest::addColumn<QByteArray>("hunt");
        QTest::addColumn<QStringList>("options"); // after "check hunt.toml"; or a verb first
        QTest::addColumn<QStringList>("expected");
        const auto w = [](int line, const QString& message) {
            return QStringLiteral("hunt.toml:%1: warning: %2").arg(line).arg(message);
        };
        QTest::newRow("a hunt of 0 minutes")
            << "event = \"park\"\nminutes = 0\n" + trivia() << QStringList{}
            << QStringList{w(2, "the hunt lasts 0 minutes")};
        // The action leaves out its points and gets no warning, while the explicit [0, 0] does: a
        // missing number and a zero are different cases.
        QTest::newRow("a challenge of 0 points, an action of none")
            << head + "[[code]]\nid = 1\ncategory = \"trivia\"\ntitle = \"Bridge\"\n"
                      "description = \"Count the arches.\"\npoints = [0, 0]\n"
                      "[[code]]\nid = 2\ncategory = \"action\"\ntitle = \"Sing\"\n"
                      "description = \"Sing a song.\"\n"
            << QStringList{} << QStringList{w(3, "code 1 (trivia) is worth 0 points")};
        // The trivia code is in the feed with no quest code to fetch it, as in the next row, but
        // only the broader warning is given.
        QTest::newRow("no start or quest code")
            << head + "start_code = false\nquest_code = false\n" + trivia() << QStringList{}
            << QStringList{w(1, "no start or quest code: teams cannot begin the hunt")};
        QTest::newRow("a feed nobody downloads")
            << head + "quest_code = false\n" + trivia() << QStringList{}
            << QStringList{w(1, "codes are in the feed but there is no quest code to download "
                                "them")};
        QTest::newRow("logos, a capitalised category, nothing odd")
            << head + "logo = \"logos/park.png\"\n" + trivia() +
                   "[[code]]\nid = 2\ncategory = \"Rule\"\ntext = \"Walk.\"\n"
            << QStringList{} << QStringList{};
        QTest::newRow("a JPEG logo, one picture twice, a logo of the largest size, largest ids")
            << head + "logo = \"logos/park.jpg\"\nwatermark = \"logos/full.png\"\n" +
                   trivia(2147483647) +
                   "[[code]]\nid = 2\nprinted = true\ncategory = \"points\"\n"
                   "points = [-2147483648, 2147483647]\n"
            << QStringList{} << QStringList{};
        QTest::newRow("logo and watermark: copies of one picture in two folders")
            << head + "logo = \"logos/same.png\"\nwatermark = \"other/same.png\"\n"
            << QStringList{} << QStringList{};
        // Nothing here nests; the brackets and dots stand in comments and a multi-line string.
        // That string ends in an escaped quote and four plain ones: the first of these belongs to
        // the text and the last three close it.
        QTest::newRow("dots, brackets and braces in texts, comments and quoted keys")
            << head + "# [" + QByteArray("a.").repeated(100) + "a] {[{[\n" +
                   trivia(1, "# " + QByteArray("{[").repeated(100) + "\n") +
                   "[[code]]\nid = 2\ncategory = \"rule\"\ntext = \"\"\"" +
                   QByteArray("[{a.").repeated(100) + "\n\\\"\"\"\"\" # ]]\n"
            << QStringList{} << QStringList{};
        // What the printed sheet would get wrong, from check and from sheet itself.
        const QByteArray dense =
            head +
            "[[code]]\nid = 1\nprinted = true\ncategory = \"trivia\"\ntitle = \"Epic\"\n"
            "description = \"" +
            longText(1173).toUtf8() + "\"\npoints = 5\n"; // a record of 1,193 bytes
        const QString denseAt8 = w(3, "code 1 (trivia) prints with QR modules of 0.21 mm at 8 "
                                      "cards a page on A4, under the 0.4 mm phones read well: "
                                      "shorten its texts or print 6 a page");
        QTest::newRow("a dense code at 8 cards a page")
            << dense << QStringList{"--cards", "8"} << QStringList{denseAt8};
        QTest::newRow("a dense code on the sheet at 8 cards a page")
            << dense << QStringList{"sheet", "--cards", "8", "-o", "dense.pdf"}
            << QStringList{denseAt8};
        // Without --cards the message speaks of 6 cards a page, the default. No roomier layout is
        // left to suggest, so the advice is only to shorten the texts.
        QTest::newRow("a dense code at 6 cards a page on letter")
            << dense << QStringList{"--paper", "letter"}
            << QStringList{w(3, "code 1 (trivia) prints with QR modules of 0.30 mm at 6 cards a "
                                "page on Letter, under the 0.4 mm phones read well: shorten its "
                                "texts")};
        // The prize holds the same missing character twice and the warning names it once. The
        // third code's title has one too but is not printed, so it gives no warning. The line
        // numbers, 3 and 10, are those of the [[code]], not of the text.
        QTest::newRow("characters the sheet's fonts lack")
            << QByteArray("event = \"park\"\nminutes = 60\n"
                          "[[code]]\nid = 1\nprinted = true\ncategory = \"photo\"\n"
                          "title = \"Bridge \xF0\x9F\x8C\x89 Café Ωμέγα\"\ndescription = "
                          "\"x\"\npoints = 5\n"
                          "[[code]]\nid = 2\nprinted = true\ncategory = \"prize\"\n"
                          "prize = \"Acorn \xF0\x9F\x8C\xB0\xF0\x9F\x8C\xB0 → ✓\"\n"
                          "[[code]]\nid = 3\ncategory = \"photo\"\n"
                          "title = \"Feed \xF0\x9F\x8C\x89\"\ndescription = \"In the feed "
                          "only.\"\npoints = "
                          "5\n")
            << QStringList{}
            << QStringList{w(3, "the title \"Bridge \xF0\x9F\x8C\x89 Café Ωμέγα\" has characters "
                                "the sheet's fonts lack, which print as boxes: \xF0\x9F\x8C\x89"),
                           w(10, "the prize \"Acorn \xF0\x9F\x8C\xB0\xF0\x9F\x8C\xB0 → ✓\" has "
                                 "characters the sheet's fonts lack, which print as boxes: "
                                 "\xF0\x9F\x8C\xB0")};
    }

    void warningsDoNotFail()
    {
        QFETCH(QByteArray, hunt);
        QFETCH(QStringList, options);
        QFETCH(QStringList, expected);
        QVERIFY(write(folder.filePath("hunt.toml"), hunt));
        QStringList arguments{"check"};
        // A first option without a dash is the verb: {"sheet", "--cards", "8", "-o", "dense.pdf"}
        // runs as "sheet hunt.toml --cards 8 -o dense.pdf". takeFirst() removes the verb from the
        // options, so it is not passed twice.
        if (!options.isEmpty() && !options[0].startsWith('-'))
            arguments = {options.takeFirst()};
        const Run run = organiser(folder.path(), arguments + QStringList{"hunt.toml"} + options);
        // Compared before the status, so that a failing row shows the messages and not just a
        // number.
        QCOMPARE(run.errors, expected);
        QCOMPARE(run.status, 0);
    }

    // Runs in the demo's own folder, so the output names the file without a path. The counts are
    // part of the test: a code added to demo.toml changes the line, in which printed and feed
    // codes add up, 7 + 11 = 18.
    void theDemoHuntIsClean()
    {
        const Run run = organiser(QStringLiteral(LARKWAY_SOURCE_DIR "/tools/quest-server/demo"),
                                  {"check", "demo.toml"});
        QCOMPARE(run.errors, QStringList());
        QCOMPARE(run.status, 0);
        QCOMPARE(run.output, "demo.toml: 18 codes, 7 printed, 11 in the feed; 0 warnings\n");
    }

    void everyVerbHasHelpAndRefusesWhatItDoesNotKnow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected"); // in stdout for 0, stderr otherwise
        QTest::newRow("help") << QStringList{"--help"} << 0 << "usage: larkway-organiser VERB";
        for (const char* verb : {"check", "feed", "sheet", "serve"})
            QTest::newRow(verb) << QStringList{verb, "--help"} << 0
                                << QStringLiteral("usage: larkway-organiser %1 HUNT").arg(verb);
        QTest::newRow("no verb") << QStringList{} << 2 << "no verb given";
        QTest::newRow("unknown verb") << QStringList{"print"} << 2 << "unknown verb print";
        QTest::newRow("unknown option")
            << QStringList{"feed", "hunt.toml", "--out", "x"} << 2 << "unknown option --out";
        QTest::newRow("feed without -o")
            << QStringList{"feed", "hunt.toml"} << 2 << "feed needs -o DIR";
        QTest::newRow("paper") << QStringList{"sheet", "hunt.toml", "-o", "a.pdf", "--paper", "a5"}
                               << 2 << "no such paper: a5";
        QTest::newRow("cards") << QStringList{"sheet", "hunt.toml", "-o", "a.pdf", "--cards", "7"}
                               << 2 << "cards per page are 6 or 8, not 7";
        // A missing file gives 1, not 2, because the command line itself is right. There is no
        // line to name, so the message has no line number.
        QTest::newRow("no file") << QStringList{"check", "nothing.toml"} << 1
                                 << "nothing.toml: error: cannot read the file";
    }

    void everyVerbHasHelpAndRefusesWhatItDoesNotKnow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, expected);
        // The hunt is valid, so an error in the file cannot stand in for the refusal a row
        // expects.
        QVERIFY(write(folder.filePath("hunt.toml"), head + trivia()));
        const Run run = organiser(folder.path(), arguments);
        QCOMPARE(run.status, status);
        const QString text = status == 0 ? QString::fromUtf8(run.output) : run.errors.join('\n');
        QVERIFY2(text.contains(expected), qPrintable(text));
    }

private:
    // Shared by all tests and removed with the object. Rows overwrite hunt.toml, so none may rely
    // on what another left in it.
    QTemporaryDir folder;
};

QTEST_GUILESS_MAIN(HuntCheckTest)
#include "tst_huntcheck.moc"
