// What a page may load and where its links go, through the real web view: hostile addresses
// from codes and feeds are left out without being opened, web pictures arrive later without
// holding the window, tapped links leave the app only for the web and mail.
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTextFrame>
#include <QtTest>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "challenges/HtmlCell.h"
#include "common/CodeImages.h"
#include "common/QuestServerProcess.h"
#include "common/ServerProcess.h"
#include "common/TestDevice.h"
#include "ui/DescriptionPage.h"
#include "ui/PagePictures.h"
#include "ui/PageWriter.h"
#include "ui/WebView.h"

namespace {

// Counts the opens of one file, by inotify, so a test sees whether anything read it.
class OpenWatch {
public:
    // Opens the inotify descriptor without blocking, so opened() can read until nothing is left
    // and return. If either call fails, watch is -1 and isWatching() says so; a test has to check
    // that first, since a dead watch also counts zero opens.
    explicit OpenWatch(const QString& path)
        : fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
          watch(fd < 0 ? -1 : ::inotify_add_watch(fd, QFile::encodeName(path).constData(), IN_OPEN))
    {
    }
    // Closing the descriptor also ends the watch, so it needs no removal of its own.
    ~OpenWatch()
    {
        if (fd >= 0)
            ::close(fd);
    }
    bool isWatching() const { return watch >= 0; }
    // Drains the queue, so each call counts the opens since the one before. The read ends the loop
    // with -1 once no event is waiting.
    int opened() const
    {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                count += (event->mask & IN_OPEN) ? 1 : 0;
                // Records vary in length: a fixed structure followed by len bytes of name, so the
                // next one starts at sizeof(inotify_event) + len.
                at += sizeof(inotify_event) + event->len;
            }
        return count;
    }

private:
    // Declared before watch, because members are initialised in this order and watch is made from
    // fd.
    int fd;
    int watch;
};

// Without an alpha channel the colour is painted unmixed, so tests can compare a drawn pixel with
// it exactly.
QByteArray png(const QSize& size, const QColor& colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return CodeImages::fileBytes(image, "PNG");
}

// False for a short write as well as for a failed open. The file closes on return, so the bytes
// are in place for whatever reads them next.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The picture the view's page holds for `url` now.
QImage shown(WebView& view, const QUrl& url)
{
    // The address is the key, so callers pass the full, resolved one. Without a value that
    // converts to QImage the result is a null image, whose size differs from the 1 x 1 of a
    // picture left out.
    return qvariant_cast<QImage>(view.document()->resource(QTextDocument::ImageResource, url));
}

// The address stands in single quotes and is not escaped, so it must not contain one. The text
// after the picture lets a test see that the page went on past it.
QString imagePage(const QString& address)
{
    return DescriptionPage::html(QStringLiteral("<p>before</p><img src='") + address +
                                 QStringLiteral("'><p>after</p>"));
}

} // namespace

// The fixture's shared state is a scratch folder and the path of a FIFO in it; devices, servers
// and views are built inside the tests. A typical picture test puts files in a device's documents
// folder or on a local server, loads a page into a WebView wired to that device's pagePictures,
// calls grab() so that the pictures are requested, then waits and reads them back with shown().
class PageRuleTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before the data functions, one of which needs the path in fifo. Opening a FIFO for
    // reading blocks while it has no writer, so a page that opened this one could hang rather than
    // merely fail.
    void initTestCase()
    {
        fifo = scratch.filePath(QStringLiteral("fifo"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    }

    void refusedPicturesAreLeftOutUnopened_data()
    {
        // DOC stands for the file address of the device's documents folder, which is known only
        // once the test has built its TestDevice. An empty prepare means nothing is set up.
        QTest::addColumn<QString>("address");
        // Set up in the device's documents folder before the page loads.
        QTest::addColumn<QString>("prepare");
        QTest::newRow("endless device") << "file:///dev/zero"
                                        << "";
        QTest::newRow("FIFO") << QUrl::fromLocalFile(fifo).toString() << "";
        QTest::newRow("system file") << "file:///etc/passwd"
                                     << "";
        QTest::newRow("bare path") << "/dev/zero"
                                   << "";
        // logo.png does exist in the documents folder for this row, so the address is left out for
        // lack of a base and not because the file is missing.
        QTest::newRow("relative, no base") << "logo.png"
                                           << "logo";
        QTest::newRow("unknown scheme") << "ftp://127.0.0.1/logo.png"
                                        << "";
        QTest::newRow("inline data") << "data:image/png;base64,iVBORw0KGgo="
                                     << "";
        QTest::newRow("documents: refused name") << "DOC/sh.db"
                                                 << "sh.db";
        // Here and in the next row the name is an allowed one, but it does not lead to a regular
        // file, so a check of the name alone would let it through.
        QTest::newRow("documents: a FIFO") << "DOC/logo.png"
                                           << "fifo";
        QTest::newRow("documents: link to a device") << "DOC/logo.png"
                                                     << "link";
        QTest::newRow("documents: below a folder") << "DOC/sub/logo.png"
                                                   << "sub";
        // The file is made by resizing an empty one to fileMaxBytes + 1, a single byte past the
        // cap, under an allowed name.
        QTest::newRow("documents: over the cap") << "DOC/logo.png"
                                                 << "huge";
    }

    void refusedPicturesAreLeftOutUnopened()
    {
        QFETCH(QString, address);
        QFETCH(QString, prepare);
        TestDevice device;
        const QString documents = device.documentsPath();
        const QByteArray picture = png(QSize(40, 30), Qt::red);
        if (prepare == QLatin1String("logo") || prepare == QLatin1String("sh.db"))
            QVERIFY(
                writeFile(documents + '/' + (prepare == "logo" ? "logo.png" : "sh.db"), picture));
        else if (prepare == QLatin1String("fifo"))
            QVERIFY(::mkfifo(QFile::encodeName(documents + "/logo.png").constData(), 0600) == 0);
        else if (prepare == QLatin1String("link"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), documents + "/logo.png"));
        else if (prepare == QLatin1String("sub"))
            QVERIFY(QDir(documents).mkdir("sub") &&
                    writeFile(documents + "/sub/logo.png", picture));
        else if (prepare == QLatin1String("huge"))
            QVERIFY(QFile(documents + "/logo.png").open(QIODevice::WriteOnly) &&
                    QFile::resize(documents + "/logo.png", PagePictures::fileMaxBytes + 1));
        address.replace(QLatin1String("DOC"), QUrl::fromLocalFile(documents).toString());

        WebView view;
        view.setPictures(&device.pagePictures);
        view.resize(280, 200);
        view.loadHTMLString(imagePage(address));
        view.grab(); // laid out and drawn: every picture of the page was asked for

        QCOMPARE(shown(view, QUrl(address)).size(), QSize(1, 1)); // a blank pixel
        QVERIFY(view.toPlainText().contains(QStringLiteral("after")));
    }

    void allowedPicturesShow_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QUrl>("base");
        QTest::newRow("documents, logo name") << "DOC/logo.png" << QUrl();
        QTest::newRow("the app's own, relative") << "check.png" << WebView::resourceBaseUrl();
        QTest::newRow("the app's own") << "qrc:/images/check.png" << QUrl();
    }

    void allowedPicturesShow()
    {
        QFETCH(QString, address);
        QFETCH(QUrl, base);
        TestDevice device;
        QVERIFY(writeFile(device.documentsPath() + "/logo.png", png(QSize(40, 30), Qt::red)));
        address.replace(QLatin1String("DOC"),
                        QUrl::fromLocalFile(device.documentsPath()).toString());
        WebView view;
        view.setPictures(&device.pagePictures);
        view.loadHTMLString(imagePage(address), base);
        view.grab();
        // The page keeps a picture under its full address, so check.png has to be resolved against
        // the base before it is looked up.
        const QUrl url = base.isEmpty() ? QUrl(address) : base.resolved(QUrl(address));
        // A file is decoded off the main thread, and the page laid out again once it is.
        QTRY_VERIFY(shown(view, url).width() > 1);
    }

    // Pictures are taken by what their bytes are, never by their names, and read only by the
    // reader of that format: an SVG, which names other files, is never drawn, and nothing
    // outside the documents folder is opened (a file planted there is watched).
    void picturesByTheirContent_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("shows");
        // PLANTED is replaced by the address of a watched file. The red rectangle makes the
        // drawing opaque even if the inner image is ignored, so an SVG drawn only in part still
        // fails the test.
        const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' "
                               "xmlns:xlink='http://www.w3.org/1999/xlink' width='40' "
                               "height='30'><image xlink:href='PLANTED' width='40' height='30'/>"
                               "<rect width='40' height='30' fill='red'/></svg>";
        QImage red(40, 30, QImage::Format_RGB32);
        red.fill(Qt::red);
        QTest::newRow("PNG") << CodeImages::fileBytes(red, "PNG") << "logo.png" << true;
        QTest::newRow("JPEG named .png")
            << CodeImages::fileBytes(red, "JPEG") << "logo.png" << true;
        QTest::newRow("GIF") << QByteArray::fromHex("47494638396101000100800000ff0000000000"
                                                    "2c00000000010001000002024401003b")
                             << "logo.gif" << true;
        QTest::newRow("SVG under a logo name") << svg << "logo.png" << false;
        QTest::newRow("SVG named as one") << svg << "logo.svg" << false;
        QTest::newRow("BMP") << CodeImages::fileBytes(red, "BMP") << "logo.bmp" << false;
        QTest::newRow("text") << QByteArray("not a picture") << "logo.png" << false;
        // Forty bytes hold the PNG signature and its header chunk, 8 + 25 bytes, but no complete
        // picture data, so recognising the format is not enough to show something.
        QTest::newRow("PNG cut short")
            << CodeImages::fileBytes(red, "PNG").left(40) << "logo.png" << false;
    }

    void picturesByTheirContent()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(bool, shows);
        const QString planted = scratch.filePath(QStringLiteral("planted.png"));
        QVERIFY(writeFile(planted, png(QSize(40, 30), Qt::blue)));
        bytes.replace("PLANTED", QUrl::fromLocalFile(planted).toEncoded());
        // Watching starts after the planted file is written, since writing it opens it too and
        // would be counted.
        const OpenWatch watch(planted);
        QVERIFY(watch.isWatching());

        TestDevice device;
        QuestServerProcess questServer;
        // The same bytes are offered twice, by the quest server and in the documents folder, so
        // both ways in are held to the same expectation.
        QVERIFY(questServer.writeLogo(name, bytes));
        QVERIFY2(questServer.start(), qPrintable(questServer.error()));
        QVERIFY(writeFile(device.documentsPath() + '/' + name, bytes));
        const QUrl file = QUrl::fromLocalFile(device.documentsPath() + '/' + name);
        const QUrl web = questServer.baseUrl().resolved(QUrl("QuestLogos/" + name));
        WebView view;
        view.setPictures(&device.pagePictures);
        view.loadHTMLString(imagePage(file.toString()) + imagePage(web.toString()));
        view.grab();
        // Both pictures must be settled before a blank one means refused, because a pending
        // picture is a blank pixel too. Processing events then lets the view take in the results
        // before it is drawn again.
        QTRY_VERIFY(!device.pagePictures.isPending(file) && !device.pagePictures.isPending(web));
        QCoreApplication::processEvents();
        view.grab();
        // A blank pixel is transparent; each of these pictures is opaque.
        for (const QUrl& url : {file, web})
            QVERIFY2((shown(view, url).pixelColor(0, 0).alpha() == 255) == shows,
                     qPrintable(url.toString()));
        QCOMPARE(watch.opened(), 0);
    }

    // However a page spells a file (a query, a fragment), it is decoded once for the page and
    // counted once against its budget.
    void oneFileIsOnePicture()
    {
        // One picture of 4096 x 4096 is 16,777,216 pixels and fits a page's budget; two of 3000 x
        // 3000, 18,000,000 pixels together, do not in aPageShowsPicturesWithinItsBudget(). Twenty
        // counted separately could therefore not all show.
        TestDevice device;
        QVERIFY(writeFile(device.documentsPath() + "/big.png", png(QSize(4096, 4096), Qt::red)));
        const QString base = QUrl::fromLocalFile(device.documentsPath() + "/big.png").toString();
        QString body;
        QList<QUrl> urls;
        for (int n = 0; n < 20; ++n) {
            // Gives ?0#part to ?19#part, twenty different addresses of one file.
            urls << QUrl(base + QStringLiteral("?%1#part").arg(n));
            body +=
                QStringLiteral("<img src='%1' width='10' height='10'>").arg(urls.last().toString());
        }
        WebView view;
        view.setPictures(&device.pagePictures);
        view.loadHTMLString(DescriptionPage::html(body));
        view.grab();
        QTRY_COMPARE(shown(view, urls.first()).size(), QSize(4096, 4096));
        for (const QUrl& url : urls) {
            QCOMPARE(shown(view, url).size(), QSize(4096, 4096));
            // Equal cache keys mean the addresses share one image's data rather than holding equal
            // copies.
            QCOMPARE(shown(view, url).cacheKey(), shown(view, urls.first()).cacheKey());
        }
    }

    void aPageShowsPicturesWithinItsBudget()
    {
        TestDevice device;
        // Two of these are more than a page's budget; a small one still fits beside one.
        QVERIFY(writeFile(device.documentsPath() + "/one.png", png(QSize(3000, 3000), Qt::red)));
        QVERIFY(writeFile(device.documentsPath() + "/two.png", png(QSize(3000, 3000), Qt::blue)));
        QVERIFY(writeFile(device.documentsPath() + "/small.png", png(QSize(20, 20), Qt::green)));
        QList<QUrl> urls;
        QString body;
        for (const char* name : {"one.png", "two.png", "small.png"}) {
            urls << QUrl::fromLocalFile(device.documentsPath() + '/' + name);
            body +=
                QStringLiteral("<img src='%1' width='20' height='20'>").arg(urls.last().toString());
        }
        WebView view;
        view.setPictures(&device.pagePictures);
        view.loadHTMLString(DescriptionPage::html(body));
        view.grab();
        // All three have to be settled, or a picture still being decoded would pass for one left
        // out.
        QTRY_VERIFY(!device.pagePictures.isPending(urls[0]) &&
                    !device.pagePictures.isPending(urls[1]) &&
                    !device.pagePictures.isPending(urls[2]));
        QTRY_COMPARE(shown(view, urls[2]).size(), QSize(20, 20));
        // Decoding may finish in either order, so the test asks only that exactly one of the large
        // pictures shows, and carries on with whichever it was.
        const bool first = shown(view, urls[0]).width() == 3000;
        const bool second = shown(view, urls[1]).width() == 3000;
        QVERIFY(first != second); // one of the two, whichever was decoded first
        QCOMPARE(shown(view, first ? urls[1] : urls[0]).size(), QSize(1, 1));

        // The budget is the page's: the next page shows the other.
        WebView next;
        // The same pagePictures serves both views, so leaving a picture out for lack of budget
        // must not be remembered there: alone on the next page, it shows.
        next.setPictures(&device.pagePictures);
        next.loadHTMLString(imagePage(urls[first ? 1 : 0].toString()));
        next.grab();
        QTRY_COMPARE(shown(next, urls[first ? 1 : 0]).width(), 3000);
    }

    // Hostile markup as codes and feeds may carry it, through the real page view: each page
    // opens, shows its text, and keeps within the limits.
    void hostileMarkupOpens_data()
    {
        // A blank or line break after the opening bracket means that no tag begins, so those rows
        // expect the characters as page text. The x count must match exactly: lost text lowers it,
        // and an x from an attribute such as title or xlink:href shown as text raises it. An empty
        // text matches whatever the page shows, which leaves the count to decide.
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("text"); // shown on the page
        QTest::addColumn<int>("xs");       // how many x the page shows
        QTest::newRow("tables spelled with a blank")
            << QString("< table>< tr>< td>x").repeated(3449) << "< table>" << 3449;
        QTest::newRow("<b> spelled with a blank")
            << QString("< b>x").repeated(8000) << "< b>" << 8000;
        QTest::newRow("a quote the page leaves open")
            << "<i title=\"x\" ='>" + QString("<b>x").repeated(8000) << "" << 8000;
        QTest::newRow("a line break after <") << QString("<\nb>x").repeated(8000) << "b>" << 8000;
        QTest::newRow("lists spelled with a blank")
            << QString("< ul>< li>x").repeated(6000) << "< li>" << 6000;
        QTest::newRow("nested tables") << QString("<table><tr><td>x").repeated(4000) << "" << 4000;
        QTest::newRow("text after a style sheet") << "<style>b {color: red}</style>after<b>x</b>"
                                                  << "after" << 1;
        QTest::newRow("an SVG inline")
            << "<svg><image xlink:href='file:///etc/passwd'/><text>x</text></svg>"
            << "" << 1;
    }

    void hostileMarkupOpens()
    {
        QFETCH(QString, body);
        QFETCH(QString, text);
        QFETCH(int, xs);
        WebView view;
        view.resize(280, 200);
        view.loadHTMLString(DescriptionPage::html(body));
        view.grab();
        const QString shownText = view.toPlainText();
        QVERIFY(shownText.contains(text));
        QCOMPARE(shownText.count('x'), xs);
        int tables = 0;
        // A QTextTable is a frame and a table inside it a child frame, so following the last child
        // down counts how deep the tables stand in each other. With tables left open, the last
        // branch is where the nesting builds up.
        for (QTextFrame* frame = view.document()->rootFrame(); !frame->childFrames().isEmpty();
             frame = frame->childFrames().last())
            ++tables;
        QVERIFY(tables <= PageWriter::maxTables);
    }

    void webPicturesArriveWithoutHoldingTheWindow()
    {
        TestDevice device;
        QuestServerProcess questServer;
        QVERIFY(questServer.writeLogo(QStringLiteral("sign.png"), png(QSize(40, 30), Qt::blue)));
        QVERIFY2(questServer.start(), qPrintable(questServer.error()));
        OddHttpServer odd;
        QVERIFY2(odd.start(), qPrintable(odd.error()));
        // Long enough for the loopback picture on a loaded machine under the sanitizers, short
        // enough to end the silent one.
        device.http.setTimeout(std::chrono::milliseconds(8000));

        const QUrl arrives = questServer.baseUrl().resolved(QUrl("QuestLogos/sign.png"));
        // One byte more than webMaxBytes, so it is the limit itself that is tested.
        const QUrl tooLarge =
            odd.url(QStringLiteral("/bytes/%1").arg(PagePictures::webMaxBytes + 1));
        const QUrl endless = odd.url(QStringLiteral("/endless"));
        const QUrl silent = odd.url(QStringLiteral("/slow"));
        const QUrl missing = odd.url(QStringLiteral("/status/404"));
        QString body;
        for (const QUrl& url : {arrives, tooLarge, endless, silent, missing})
            body += QStringLiteral("<img src='%1'> ").arg(url.toString());
        WebView view;
        view.setPictures(&device.pagePictures);
        view.resize(280, 300);
        view.show();

        QElapsedTimer clock;
        clock.start();
        view.loadHTMLString(DescriptionPage::html(body + QStringLiteral("<p>text first</p>")));
        view.grab();
        // Half the 8000 ms deadline, so a load that waited for the silent address could not pass.
        QVERIFY(clock.elapsed() < 4000); // nothing waited for the silent picture's deadline
        QVERIFY(view.toPlainText().contains(QStringLiteral("text first")));
        // Still blank right after drawing, so the page was laid out without its web pictures.
        QCOMPARE(shown(view, arrives).size(), QSize(1, 1));

        QTRY_COMPARE_WITH_TIMEOUT(shown(view, arrives).size(), QSize(40, 30), 30000);
        // The picture comes first on the page, so its top left corner is at the margin: 4 + 20 and
        // 4 + 15 give the point (24, 19), the middle of 40 x 30.
        QCOMPARE(view.grab().toImage().pixelColor(HtmlMargin + 20, HtmlMargin + 15),
                 QColor(Qt::blue));
        // The others end (too large, cut off by the deadline, no picture) and stay left out.
        QTRY_VERIFY_WITH_TIMEOUT(!device.pagePictures.isPending(silent), 40000);
        for (const QUrl& url : {tooLarge, endless, silent, missing}) {
            QVERIFY(!device.pagePictures.isPending(url));
            QCOMPARE(shown(view, url).size(), QSize(1, 1));
        }
        // Asked again by a later page, a picture that came is shown at once, and one that failed
        // is not fetched again.
        const int requests = questServer.requests().size();
        WebView later;
        later.setPictures(&device.pagePictures);
        later.loadHTMLString(imagePage(arrives.toString()) + imagePage(missing.toString()));
        later.grab();
        // No waiting here: the picture has to be in the first drawing, taken from what
        // pagePictures already holds.
        QCOMPARE(shown(later, arrives).size(), QSize(40, 30));
        // Gives a request that should not happen time to reach the server before the counts are
        // compared.
        QTest::qWait(100);
        QCOMPARE(questServer.requests().size(), requests);
        QVERIFY(!QDir(device.documentsPath()).entryList(QDir::Files).contains("sign.png"));
    }

    void aPageOfManyWebPicturesGetsThemAll()
    {
        TestDevice device;
        QuestServerProcess questServer;
        QVERIFY(questServer.writeLogo(QStringLiteral("sign.png"), png(QSize(40, 30), Qt::blue)));
        QVERIFY2(questServer.start(), qPrintable(questServer.error()));
        QList<QUrl> urls;
        QString body;
        // Three times maxFetches addresses, so pictures beyond that number have to get their turn
        // too. The n in the query makes each address differ, or one fetch could serve the whole
        // page.
        for (int n = 0; n < 3 * PagePictures::maxFetches; ++n) {
            urls << questServer.baseUrl().resolved(
                QUrl(QStringLiteral("QuestLogos/sign.png?n=%1").arg(n)));
            body += QStringLiteral("<img src='%1'>").arg(urls.last().toString());
        }
        WebView view;
        view.setPictures(&device.pagePictures);
        view.loadHTMLString(DescriptionPage::html(body));
        for (const QUrl& url : urls)
            QTRY_COMPARE(shown(view, url).size(), QSize(40, 30));
    }

    void aPaintedCellShowsAWebPictureOnceItArrives()
    {
        TestDevice device;
        QuestServerProcess questServer;
        QVERIFY(questServer.writeLogo(QStringLiteral("sign.png"), png(QSize(40, 30), Qt::blue)));
        QVERIFY2(questServer.start(), qPrintable(questServer.error()));
        const QString html =
            QStringLiteral("<img src='%1'>")
                .arg(questServer.baseUrl().resolved(QUrl("QuestLogos/sign.png")).toString());
        // Each call starts from a new white image, so what changes between two paints comes from
        // pagePictures. No view redraws the cell; the caller has to paint again after arrived().
        auto paint = [&] {
            QImage cell(100, 60, QImage::Format_RGB32);
            cell.fill(Qt::white);
            QPainter painter(&cell);
            HtmlCell::paint(painter, html, cell.rect(), true, QFont(), &device.pagePictures);
            return cell.pixelColor(HtmlCell::margin + 20, HtmlCell::margin + 15);
        };
        QSignalSpy arrived(&device.pagePictures, &PagePictures::arrived);
        // This first paint requests the picture and leaves the white background visible. The wait
        // below then runs the event loop in which the picture arrives.
        QCOMPARE(paint(), QColor(Qt::white));
        QVERIFY(arrived.wait());
        QCOMPARE(paint(), QColor(Qt::blue));
    }

    void tappedLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("opensOutside"); // empty: nothing leaves the app
        QTest::addColumn<QString>("pageAfter");    // a text the page shows afterwards
        QTest::newRow("web") << "https://larkway.example/"
                             << "https://larkway.example/"
                             << "start";
        QTest::newRow("mail") << "mailto:host@larkway.example"
                              << "mailto:host@larkway.example"
                              << "start";
        QTest::newRow("system file") << "file:///etc/passwd"
                                     << ""
                                     << "start";
        QTest::newRow("endless device") << "file:///dev/zero"
                                        << ""
                                        << "start";
        QTest::newRow("unknown scheme") << "javascript:alert(1)"
                                        << ""
                                        << "start";
        QTest::newRow("relative, no base") << "next.html"
                                           << ""
                                           << "start";
        // The app's own page is the one link here that changes the page shown; it opens in the
        // same view and is not handed outside.
        QTest::newRow("the app's page") << "qrc:/pages/next.html"
                                        << ""
                                        << "next page of the app";
    }

    void tappedLinks()
    {
        QFETCH(QString, link);
        QFETCH(QString, opensOutside);
        QFETCH(QString, pageAfter);
        WebView view;
        QList<QUrl> opened;
        // Collects the addresses that leave the app, so the test can compare them afterwards.
        view.setOpenOutside([&](const QUrl& url) { opened << url; });
        view.loadHTMLString(QStringLiteral("<p>start</p><a href='%1'>go</a>").arg(link));
        view.linkClicked(QUrl(link));
        // Compares the whole list, so an address handed out twice fails as well.
        QCOMPARE(opened, opensOutside.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(opensOutside)});
        QVERIFY2(view.toPlainText().contains(pageAfter), qPrintable(view.toPlainText()));
    }

private:
    static constexpr int HtmlMargin = 4; // the view's document margin
    // Removes its folder and what is in it when the test object is destroyed.
    QTemporaryDir scratch;
    // Set by initTestCase() and read by the rows of refusedPicturesAreLeftOutUnopened_data().
    QString fifo;
};

QTEST_MAIN(PageRuleTest)
#include "tst_pagerule.moc"
