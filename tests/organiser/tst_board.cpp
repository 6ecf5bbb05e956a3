/*
 * Runs the organiser's server as a separate process and tests it from outside, over HTTP and in a
 * headless browser. init writes the quest file, starts the server and reads from its Board line
 * the key that organiser addresses need; cleanup stops the server and removes what it served. In
 * between, tests build targets with upload() and organiser(), send them with request(), and check
 * the answers, the files on disk and the server's log. The temporary folder outlives the single
 * tests, so files written beside the served folder stay there for later ones.
 */
#include <QtTest>

#include <QDirIterator>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>

#include "app/PreferenceKeys.h"
#include "common/CodeImages.h"
#include "common/HeadlessBrowser.h"
#include "common/ServerProcess.h"
#include "common/TestDevice.h"
#include "media/PhotoUpload.h"
#include "platform/Preferences.h"

namespace {

// The first title contains markup on purpose, so the tests can see whether it is passed on as
// written, shown as text or made fit for a file name. Ids 3, 9 and 17, which some uploads use, are
// not listed here.
const QByteArray hunt = R"(event = "park"
minutes = 60

[[code]]
id = 4
category = "photo"
title = "Fountain <b>Selfie</b>"
description = "Your team at the fountain."
points = 10
[[code]]
id = 8
printed = true
category = "picture action"
title = "Human Pyramid"
description = "Build one."
points = 5
)";

// A short write counts as failure. The file is closed when the function returns, so the path can
// be handed to another process at once.
bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct Answer {
    // Stays 0 when no HTTP answer arrived, so a comparison with a real status fails instead of
    // passing by chance.
    int status = 0;
    QByteArray body;
    QByteArray disposition;
    QByteArray cookie;
};

// The raw uploads and the app's device in the browser test all send this key, so the server takes
// them for one phone. The rival device is not given it and is refused a team name already in use.
const QByteArray testKey = "00112233445566778899aabbccddeeff";

// One request with the target sent exactly as written, so hostile bytes reach the server.
Answer request(const QUrl& base, const QByteArray& target, const QByteArray& upload = {},
               const QByteArray& cookie = {})
{
    QNetworkAccessManager network;
    // The target's leading slash is dropped, so the base must end in one. Parsing the joined bytes
    // as already encoded keeps escapes such as %252F from being encoded again.
    QUrl url = QUrl::fromEncoded(base.toEncoded() + target.mid(1), QUrl::TolerantMode);
    QNetworkRequest request(url);
    if (!cookie.isEmpty())
        request.setRawHeader("Cookie", cookie);
    QNetworkReply* reply = nullptr;
    // An empty upload means GET, so this helper cannot post an empty picture.
    if (upload.isEmpty()) {
        reply = network.get(request);
    } else {
        // Uses the app's own content type and body builder, so a hand-made upload has the same
        // form as one from a phone.
        request.setHeader(QNetworkRequest::ContentTypeHeader, PhotoUpload::contentType());
        reply = network.post(request, PhotoUpload::body(upload));
    }
    // The local loop makes the asynchronous call wait for its end. The timer stops the wait after
    // 15 s if the server never answers, and it is tied to the loop, so it cannot fire once the
    // function has returned.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    loop.exec();
    Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                  reply->readAll(), reply->rawHeader("Content-Disposition"),
                  reply->rawHeader("Set-Cookie")};
    delete reply;
    return answer;
}

// Different colours give different bytes, which lets the zip test tell which upload it got back.
QByteArray jpeg(Qt::GlobalColor colour)
{
    QImage image(240, 180, QImage::Format_RGB32);
    image.fill(colour);
    return CodeImages::fileBytes(image, "JPEG");
}

// Every file under `folder`, relative to it.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    // Hidden and system files are included, so a stray temporary or dot file counts as well. The
    // iterator promises no order, hence the sort.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// Counts only names that end in .jpg, so other files the server keeps are left out. A folder that
// does not exist yet gives 0, which lets a test poll before the first upload lands.
qsizetype photosUnder(const QString& folder)
{
    return filesUnder(folder).filter(QRegularExpression("\\.jpg$")).size();
}

} // namespace

// QtTest calls init and cleanup around every test and every data row, so each row meets a newly
// started server with no earlier uploads.
class BoardTest : public QObject {
    Q_OBJECT

private slots:
    // Also called directly to restart the server in the middle of a test, so it has to work when
    // the served folder already holds an earlier run.
    void init()
    {
        QVERIFY(folder.isValid());
        QVERIFY(write(folder.filePath("hunt.toml"), hunt));
        served = std::make_unique<ServerProcess>();
        // Port 0 lets the system choose a free port, so runs side by side do not collide. The port
        // chosen is compared with the Board line below.
        QVERIFY2(server().start(QStringLiteral(LARKWAY_ORGANISER),
                                {"serve", folder.filePath("hunt.toml"), "--root",
                                 folder.filePath("served"), "--port", "0"}),
                 qPrintable(server().error()));
        // The line is printed by another process and may come later than start() returns, so it
        // has to be awaited before the lines are searched.
        QVERIFY(server().waitForLine("Board: "));
        const QString line = server().lines().filter(QRegularExpression("^Board: ")).first();
        // The pattern is anchored at both ends: the board must be offered on the loopback address,
        // with a key of exactly 32 lower-case hex digits and nothing after it.
        const QRegularExpressionMatch match =
            QRegularExpression("^Board: http://127\\.0\\.0\\.1:(\\d+)/board\\?key=([0-9a-f]{32})$")
                .match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        QCOMPARE(match.captured(1).toInt(), server().port());
        key = match.captured(2).toLatin1();
    }

    void cleanup()
    {
        // The server goes first, so that nothing writes into the folder while it is being removed.
        served.reset();
        QDir(folder.filePath("served")).removeRecursively();
    }

    void servesTheQuestAsTheQuestServerDoes()
    {
        const Answer feed = request(server().url(), "/QuestFeed.php?eventID=park");
        QCOMPARE(feed.status, 200);
        // The feed carries each record in hex, so the expected text is encoded the same way before
        // the search: "photo|" becomes 70686f746f7c. The title's markup goes in as written.
        QVERIFY(feed.body.contains("<Content>" +
                                   QByteArray("photo|x|10|10|Fountain <b>Selfie</b>|"
                                              "Your team at the fountain.")
                                       .toHex() +
                                   "</Content>"));
        QVERIFY(!feed.body.contains("Human Pyramid")); // printed, not sent
        QCOMPARE(request(server().url(), "/").status, 200);
        QCOMPARE(request(server().url(), organiser("/board")).status, 200);
    }

    // Every organiser route needs the key, once in the query, then as the cookie it sets; the
    // team routes need none.
    void organiserRoutesNeedTheKey_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("board") << QByteArray("/board");
        QTest::newRow("state") << QByteArray("/board/state");
        QTest::newRow("zip") << QByteArray("/board/zip/Otters");
        QTest::newRow("photo page") << QByteArray("/uploads");
        QTest::newRow("photo") << QByteArray("/uploads/park/Otters/4.jpg");
    }

    void organiserRoutesNeedTheKey()
    {
        QFETCH(QByteArray, target);
        // Puts a photo in place first, so that the zip and photo rows have something to serve once
        // the key is right.
        QCOMPARE(request(server().url(), upload("4", "Otters"), jpeg(Qt::red)).status, 200);
        const Answer none = request(server().url(), target);
        QCOMPARE(none.status, 401);
        QVERIFY(none.body.contains("Board address"));
        // A made-up key of the right length, so it is refused for its value and not for its form.
        // A missing key gives 401 with a hint, while a wrong one gives 403 in the query and in the
        // cookie alike.
        QCOMPARE(request(server().url(), target + "?key=" + QByteArray(32, 'f')).status, 403);
        QCOMPARE(request(server().url(), target, {}, "larkway_organiser=nope").status, 403);

        const Answer first = request(server().url(), organiser(target));
        QCOMPARE(first.status, 200);
        // The whole header is compared, so losing HttpOnly or SameSite=Strict fails the test. The
        // next request sends only this cookie and no key in the query.
        QCOMPARE(first.cookie, "larkway_organiser=" + key + "; Path=/; HttpOnly; SameSite=Strict");
        QCOMPARE(request(server().url(), target, {}, "larkway_organiser=" + key).status, 200);

        // The team routes stay open.
        QCOMPARE(request(server().url(), "/QuestFeed.php?eventID=park").status, 200);
        QCOMPARE(request(server().url(), upload("8", "Otters"), jpeg(Qt::blue)).status, 200);
    }

    void theKeyOutlivesARestart()
    {
        // Copied first because init overwrites the key. cleanup is not called here, so the served
        // folder stays and the second server finds what the first one left.
        const QByteArray before = key;
        served.reset();
        init();
        QCOMPARE(key, before);
        // Nor does the key reach the request log.
        QCOMPARE(request(server().url(), organiser("/board/state")).status, 200);
        // The request was sent with ?key= and the key, but the log must show the bare path.
        QVERIFY(server().waitForLine("GET /board/state 200"));
        QVERIFY(!server().lines().filter("/board/state").join('\n').contains(QString(key)));
    }

    // The board in a real browser: a photo the app uploads appears with its time, the page never
    // reloads, and what teams send shows as text.
    void photosAppearOnTheBoardWithoutAReload()
    {
        if (HeadlessBrowser::program().isEmpty())
            QSKIP("chromium is not installed (make deps installs it): the board's browser test "
                  "cannot run here");
        HeadlessBrowser browser;
        QVERIFY2(browser.start(), qPrintable(browser.error()));
        QVERIFY2(browser.open(QUrl(server().url("/board").toString() + "?key=" + key)),
                 qPrintable(browser.error()));
        // Waits for the live state before anything is uploaded, so the photo has to arrive as an
        // update and not as part of the first page load.
        QVERIFY2(
            browser.waitFor("document.getElementById('status').textContent.startsWith('live')"),
            qPrintable(browser.error()));
        QCOMPARE(browser.evaluate("document.getElementById('empty').hidden").toBool(), false);
        // A mark on the window object is lost when the page loads again, so finding it later
        // proves that there was no reload.
        browser.evaluate("window.sameLoad = 'yes'");

        // The app's own upload, against the served event.
        TestDevice device;
        device.settings.questServerBase = server().url();
        device.preferences.setString(Key::teamKey, QString::fromLatin1(testKey));
        // If the page took this name as markup, it would gain a script element; the checks below
        // count the scripts and read the title.
        const QString team = QStringLiteral("<script>document.title='owned'</script> & Otters");
        QImage photo(900, 600, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        PhotoUpload::start(device.platform, photo, "park", "17", team, "Fountain <b>Selfie</b>");
        // start() returns before the upload is done. The waiting macro runs the event loop, which
        // sends it, and looks for the stored file.
        QTRY_COMPARE_WITH_TIMEOUT(photosUnder(folder.filePath("served/uploads")), 1, 15000);

        const QString thumbnail = "document.querySelector('section.team figure img')";
        // An image that failed to load also reports complete, so the natural width has to be above
        // 0 as well.
        QVERIFY2(browser.waitFor(thumbnail + " !== null && " + thumbnail + ".complete && " +
                                 thumbnail + ".naturalWidth > 0"),
                 qPrintable(browser.error()));
        QCOMPARE(browser.evaluate("window.sameLoad").toString(), "yes");
        QCOMPARE(
            browser.evaluate("document.querySelector('section.team .name').textContent").toString(),
            team);
        // The page has one script of its own. A script parsed from the team name would add an
        // element even if it never ran.
        QCOMPARE(browser.evaluate("document.querySelectorAll('script').length").toInt(), 1);
        QVERIFY(browser.evaluate("document.title").toString().startsWith("Larkway board"));
        // The caption also holds the arrival time, so only its first child, the title's text, is
        // read.
        QCOMPARE(browser.evaluate("document.querySelector('figcaption').firstChild.textContent")
                     .toString(),
                 "Fountain <b>Selfie</b>");
        QCOMPARE(browser.evaluate("document.querySelectorAll('figcaption b').length").toInt(), 0);
        const QString time =
            browser.evaluate("document.querySelector('figcaption time').textContent").toString();
        QVERIFY2(QRegularExpression("^arrived \\d\\d:\\d\\d:\\d\\d$").match(time).hasMatch(),
                 qPrintable(time));

        // A second team's photo joins the first without a reload either, and the first picture
        // stays the element it was (not fetched again).
        browser.evaluate("window.firstImage = document.querySelector('figure img')");
        PhotoUpload::start(device.platform, photo, "park", "3", "Badgers", "Human Pyramid");
        QTRY_COMPARE_WITH_TIMEOUT(photosUnder(folder.filePath("served/uploads")), 2, 15000);
        QVERIFY2(browser.waitFor("document.querySelectorAll('section.team').length === 2"),
                 qPrintable(browser.error()));
        QCOMPARE(browser.evaluate("window.sameLoad").toString(), "yes");
        QCOMPARE(
            browser.evaluate("document.querySelector('figure img') === window.firstImage").toBool(),
            true);
        QCOMPARE(browser
                     .evaluate("[...document.querySelectorAll('section.team .name')]"
                               ".map(n => n.textContent).join(',')")
                     .toString(),
                 team + QStringLiteral(",Badgers"));
        QCOMPARE(browser
                     .evaluate("document.querySelector('section.team:last-child figcaption')"
                               ".firstChild.textContent")
                     .toString(),
                 "Human Pyramid");
        // Another phone taking the first team's name is refused, and says so in its log.
        TestDevice rival;
        // No team key is set on this device, so it does not send the first phone's key when it
        // uses that phone's team name.
        rival.settings.questServerBase = server().url();
        // Has to be set up before the upload starts. QtTest also fails the test if the message
        // never comes, so this checks the wording, final line break included.
        QTest::ignoreMessage(QtInfoMsg, "Photo upload refused (HTTP 403): This team name is "
                                        "already taken by another phone in this event: choose "
                                        "another team name\n");
        PhotoUpload::start(rival.platform, photo, "park", "17", team, "Evil");
        // Events run meanwhile, or the upload is never sent.
        QTRY_VERIFY_WITH_TIMEOUT(server().lines().join('\n').contains("chlgTitle=Evil 403"), 15000);
        // The server logs its 403 before the app has dealt with the answer, so the test also waits
        // for the activity sign to go before the device is destroyed.
        QTRY_VERIFY_WITH_TIMEOUT(!rival.networkActivity.isVisible(), 15000);
        QCOMPARE(photosUnder(folder.filePath("served/uploads")), 2);

        // The board as the organiser sees it, for a person to look at.
        const QString pictures = qEnvironmentVariable("LARKWAY_SCREENSHOTS");
        if (!pictures.isEmpty())
            QVERIFY(write(pictures + "/board.png", browser.screenshot(1100, 760)));
    }

    void aTeamsPhotosComeAsOneZip()
    {
        const QByteArray red = jpeg(Qt::red);
        const QByteArray blue = jpeg(Qt::blue);
        // The team name decodes to Otters/One and the title to Fountain <b>Selfie</b>, so both
        // contain characters that a file name must not keep.
        QCOMPARE(
            request(server().url(),
                    upload("4", "Otters%2FOne") + "&chlgTitle=Fountain%20%3Cb%3ESelfie%3C%2Fb%3E",
                    red)
                .status,
            200);
        QCOMPARE(request(server().url(), upload("8", "Otters%2FOne") + "&chlgTitle=Human%20Pyramid",
                         blue)
                     .status,
                 200);
        // An app that sends no title: the board names the challenge by its id.
        QCOMPARE(request(server().url(), upload("9", "Otters%2FOne"), red).status, 200);
        QVERIFY(request(server().url(), organiser("/board/state"))
                    .body.contains("\"challenge\":\"Challenge 9\""));
        // The name in the path is encoded twice: %252F decodes to %2F, and that to the slash. In
        // the name offered for saving, the slash becomes an underscore.
        const Answer zip = request(server().url(), organiser("/board/zip/Otters%252FOne"));
        QCOMPARE(zip.status, 200);
        QCOMPARE(zip.disposition,
                 "attachment; filename=\"Otters_One.zip\"; filename*=UTF-8''Otters_One.zip");
        const QString path = folder.filePath("otters.zip");
        QVERIFY(write(path, zip.body));

        // The separate unzip program judges the archive: -Z1 lists the names, -tq checks the
        // contents and -p writes out one file.
        QProcess unzip;
        unzip.start("unzip", {"-Z1", path});
        QVERIFY(unzip.waitForFinished());
        // Each name is the title followed by the id in brackets. Each of <, > and / turns into one
        // underscore, so <b>Selfie</b> becomes _b_Selfie__b_.
        QCOMPARE(QString::fromUtf8(unzip.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
                 QStringList({"Challenge 9 (9).jpg", "Fountain _b_Selfie__b_ (4).jpg",
                              "Human Pyramid (8).jpg"}));
        unzip.start("unzip", {"-tq", path});
        QVERIFY(unzip.waitForFinished());
        QCOMPARE(unzip.exitCode(), 0);
        unzip.start("unzip", {"-p", path, "Human Pyramid (8).jpg"});
        QVERIFY(unzip.waitForFinished());
        // The photo must come out byte for byte as it was uploaded, so neither storing nor zipping
        // may encode it again.
        QCOMPARE(unzip.readAllStandardOutput(), blue);

        QCOMPARE(request(server().url(), organiser("/board/zip/Nobody")).status, 404);

        // A team named in other letters keeps them in the name a browser saves.
        QCOMPARE(request(server().url(), upload("4", "%C3%89quipe%20M%C3%B6we"), red).status, 200);
        // The plain name has one underscore for each byte it cannot keep: É takes two bytes in
        // UTF-8 and gives two, a space gives one. The filename* form carries the full name,
        // percent-encoded.
        QCOMPARE(request(server().url(), organiser("/board/zip/%25C3%2589quipe%2520M%25C3%25B6we"))
                     .disposition,
                 "attachment; filename=\"__quipe_M__we.zip\"; "
                 "filename*=UTF-8''%C3%89quipe%20M%C3%B6we.zip");
    }

    // Nothing a team, event or challenge value says puts a file outside the served folder, and
    // nothing outside it is served.
    void everyFileStaysInsideItsFolder_data()
    {
        QTest::addColumn<QByteArray>("event");
        QTest::addColumn<QByteArray>("challenge");
        QTest::addColumn<QByteArray>("team");
        QTest::newRow("event ../")
            << QByteArray("../../outside") << QByteArray("4") << QByteArray("t");
        QTest::newRow("challenge ../")
            << QByteArray("park") << QByteArray("../../../outside") << QByteArray("t");
        QTest::newRow("team ../") << QByteArray("park") << QByteArray("4")
                                  << QByteArray("../../outside");
        QTest::newRow("team ..") << QByteArray("park") << QByteArray("4") << QByteArray("..");
        // Code that stops at a NUL would read park%00 as park and 4%00.jpg as 4, so the name
        // checked could differ from the name used.
        QTest::newRow("NUL") << QByteArray("park%00") << QByteArray("4%00.jpg")
                             << QByteArray("t%00x");
        QTest::newRow("encoded slashes")
            << QByteArray("..%2F..%2Foutside") << QByteArray("..%5C..%5Coutside")
            << QByteArray("%2E%2E%2F%2E%2E%2Foutside");
        // One decoding leaves the harmless-looking %2E%2E%2F; only a second one turns it into ../,
        // so this row catches a name that is decoded again after it was checked.
        QTest::newRow("encoded twice") << QByteArray("%252E%252E%252F") << QByteArray("4")
                                       << QByteArray("%252E%252E%252Foutside");
        // At 5000 bytes the name is far beyond the 255 that common file systems allow.
        QTest::newRow("very long")
            << QByteArray("park") << QByteArray("4") << QByteArray(5000, 'a');
        // These decode to /tmp/outside and /etc. Joining an absolute path to a folder can drop the
        // folder altogether, with no ../ involved.
        QTest::newRow("absolute") << QByteArray("park") << QByteArray("%2Ftmp%2Foutside")
                                  << QByteArray("%2Fetc");
    }

    void everyFileStaysInsideItsFolder()
    {
        QFETCH(QByteArray, event);
        QFETCH(QByteArray, challenge);
        QFETCH(QByteArray, team);
        // Lists the whole temporary folder, not just the served part. From served/uploads, an
        // event of ../../outside would land beside the served folder, and a team of ../../outside
        // below park would land in served/outside; both show up as added files.
        const QStringList before = filesUnder(folder.path());
        const Answer answer =
            request(server().url(),
                    "/QuestPics/PicUpload.php?eventID=" + event + "&chlgID=" + challenge +
                        "&teamName=" + team + "&teamKey=" + testKey,
                    jpeg(Qt::green));
        // Storing under a harmless name and refusing are both accepted. A server error, or no
        // answer at all, is not.
        QVERIFY2(answer.status == 200 || answer.status == 400, answer.body.constData());
        QStringList added = filesUnder(folder.path());
        for (const QString& file : before)
            added.removeOne(file);
        if (answer.status == 200) {
            for (const QString& file : added)
                QVERIFY2(file.startsWith("served/uploads/"), qPrintable(file));
            const QStringList photos = added.filter(QRegularExpression("\\.jpg$"));
            // A photo written outside the temporary folder would not be in the listing, so finding
            // exactly one is what shows that it did not go elsewhere.
            QCOMPARE(photos.size(), 1);
            const QStringList parts = photos[0].split('/');
            QCOMPARE(parts.size(), 5); // served/uploads/EVENT/TEAM/CHALLENGE.jpg
            for (const QString& part : parts)
                QVERIFY(part != ".." && part != ".");
        } else {
            QCOMPARE(added, QStringList());
        }

        // And the stored names lead nowhere outside either.
        for (const QByteArray& target :
             {"/QuestFeed.php?eventID=" + event, "/QuestLogos/" + team, "/board/zip/" + team,
              "/uploads/" + event + "/" + team + "/" + challenge,
              QByteArray("/board/zip/..%2F..%2Fhunt.toml"),
              QByteArray("/QuestLogos/..%2Fhunt.toml")}) {
            // The requests carry the organiser's cookie, so that a refusal for a missing key
            // cannot hide a file being served.
            const Answer leak = request(server().url(), target, {}, "larkway_organiser=" + key);
            // [[code]] occurs in the quest file, which lies one level above the served folder, so
            // it marks that file's contents in an answer.
            QVERIFY2(!leak.body.contains("[[code]]"), target.constData());
        }
        // After all those requests the server still answers, and it still names its own event,
        // whatever event the upload claimed.
        QVERIFY(request(server().url(), organiser("/board/state"))
                    .body.startsWith("{\"event\":\"park\""));
    }

private:
    // Usable only between init and cleanup, because the pointer is null outside them.
    ServerProcess& server() { return *served; }
    // Turns /board into /board?key= plus the key, and uses & instead when the target already has a
    // query.
    QByteArray organiser(const QByteArray& target) const
    {
        return target + (target.contains('?') ? "&key=" : "?key=") + key;
    }
    // The values are pasted in as they are, so callers must percent-encode them: Otters%2FOne, not
    // Otters/One.
    static QByteArray upload(const QByteArray& challenge, const QByteArray& team)
    {
        return "/QuestPics/PicUpload.php?eventID=park&chlgID=" + challenge + "&teamName=" + team +
               "&teamKey=" + testKey;
    }

    QTemporaryDir folder;
    std::unique_ptr<ServerProcess> served; // one run of the server per test
    QByteArray key;                        // the organiser's, from the Board line
};

QTEST_MAIN(BoardTest)
#include "tst_board.moc"
