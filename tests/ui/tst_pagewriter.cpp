// The page writer: what it keeps of organiser markup and what it leaves out, the limits whatever
// the spelling, and that ordinary pages look as they did when the engine read them directly.
#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QtTest>

#include "scoring/InformationPages.h"
#include "ui/DescriptionPage.h"
#include "ui/PageWriter.h"
#include "ui/WebView.h"

namespace {

// Gives what stands between the body tags of the rebuilt page, so the rows below need not repeat
// the head. It takes the first start tag and the last end tag, and a page lacking either comes
// back whole, which makes the comparison show what was really written.
QString body(const QString& html)
{
    const QString page = PageWriter::rebuild(html);
    const qsizetype from = page.indexOf(QLatin1String("<body>"));
    const qsizetype to = page.lastIndexOf(QLatin1String("</body>"));
    // The 6 is the length of "<body>". For "<body>ab</body>" from is 0 and to is 8, so mid(6, 2)
    // gives "ab".
    return from < 0 || to < 0 ? page : page.mid(from + 6, to - from - 6);
}

// Elements open at once in a page the writer wrote, where every text is escaped.
struct Shape {
    // The most elements open at one time; br, hr and img are not counted, as they hold nothing.
    int depth = 0;
    // The most tables open one inside another, not the number of tables in the page.
    int tablesDeep = 0;
    // A total over the whole page, not a peak: rows, cells and header cells added together.
    int rowsAndCells = 0;
    // Also a total over the page, of li, dt and dd.
    int items = 0;
    int widestRow = 0; // cells in one row
};

// Walks from one '<' to the next and keeps a stack of open elements, so it measures the nesting
// and checks the balance in one pass. It relies on text being escaped: a bare '<' in a text would
// be taken for a tag.
Shape shapeOf(const QString& written)
{
    // These have no end tag. Put on the stack they would stay open, and the next end tag would not
    // match.
    static const QStringList voids{QStringLiteral("br"), QStringLiteral("hr"),
                                   QStringLiteral("img")};
    Shape shape;
    QStringList open;
    // A stack, because a cell may hold a table with rows of its own; the inner cells must not
    // widen the outer row.
    QList<int> rowCells; // of each row open
    int tables = 0;
    for (qsizetype at = written.indexOf('<'); at >= 0; at = written.indexOf('<', at + 1)) {
        // A name ends at the first blank or '>'. In "<td colspan" at 0 the end is 3 and mid(1, 2)
        // gives "td"; in "</td>" the end is 4 and mid(2, 2) gives "td" again.
        const qsizetype end = written.indexOf(QRegularExpression(QStringLiteral("[ >]")), at);
        const bool closing = written[at + 1] == '/';
        const QString name = written.mid(at + (closing ? 2 : 1), end - at - (closing ? 2 : 1));
        if (voids.contains(name))
            continue;
        if (closing) {
            // The empty check comes first because takeLast needs an element to take. A mismatch
            // ends the whole test program, since the counts mean nothing for a page that does not
            // nest properly.
            if (open.isEmpty() || open.takeLast() != name)
                qFatal("unbalanced at %lld", qlonglong(at));
            tables -= name == QLatin1String("table") ? 1 : 0;
            // A row's width is known at its end. The count is there to take, because the balance
            // check above has proved that this tr was opened and so pushed one.
            if (name == QLatin1String("tr"))
                shape.widestRow = qMax(shape.widestRow, rowCells.takeLast());
            continue;
        }
        // The element goes on the stack before the depth is read, so it counts itself: "<p><b>"
        // has a depth of 2.
        open << name;
        tables += name == QLatin1String("table") ? 1 : 0;
        shape.depth = qMax(shape.depth, int(open.size()));
        shape.tablesDeep = qMax(shape.tablesDeep, tables);
        shape.rowsAndCells += name == "tr" || name == "td" || name == "th" ? 1 : 0;
        shape.items += name == "li" || name == "dt" || name == "dd" ? 1 : 0;
        // A new row starts with no cells, and a cell adds to the innermost open row. With a table
        // of three cells inside the first of two cells, the inner row ends at 3 and the outer one
        // at 2.
        if (name == QLatin1String("tr"))
            rowCells << 0;
        else if ((name == "td" || name == "th") && !rowCells.isEmpty())
            ++rowCells.last();
    }
    if (!open.isEmpty())
        qFatal("left open");
    return shape;
}

// The instructions page as the app spelled it out for the engine before: its bands as tables,
// the inline div as a span, sizes in pixels and the rules moved into the body.
QString drawnBefore(QString page)
{
    // These replacements match the page's spelling to the letter, with quotes and blanks. A page
    // spelled differently would pass through unchanged here and then be compared in its raw form.
    page.replace(QLatin1String("font-size: 14;"), QLatin1String("font-size: 14px;"));
    page.replace(QLatin1String("width='128px' height='28px'"),
                 QLatin1String("width='128' height='28'"));
    page.replace(QLatin1String("width='31px' height='31px'"),
                 QLatin1String("width='31' height='31'"));
    // The lazy group stops at the nearest </label>, so two bands become two tables rather than one
    // that swallows what lies between. The dot does not match a line break, so a band has to stand
    // on one line.
    page.replace(QRegularExpression(QStringLiteral("<label style='background-image: "
                                                   "url\\(header_bg.png\\);display: block;width: "
                                                   "100%;'>(.*?)</label>")),
                 QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" "
                                "style=\"background-image: url(header_bg.png);\"><tr><td>\\1</td>"
                                "</tr></table>"));
    page.replace(QLatin1String("<div  style='background-color: lightblue;display: "
                               "inline;padding-bottom: 20px;padding-top:5px;'>"),
                 QLatin1String("<span style=\"background-color: lightblue;padding-bottom: "
                               "20px;padding-top:5px;\">"));
    // Swaps each </div> in the page, which fits as long as the page has no div besides the inline
    // ones turned into spans just above.
    page.replace(QLatin1String("</div>"), QLatin1String("</span>"));
    const QString end = QStringLiteral("</body> \n</html>");
    const qsizetype at = page.indexOf(end);
    // Cuts the closing tags out and puts them last: "A</body> \n</html>B" becomes "AB</body>
    // \n</html>". The page must hold that ending exactly, blank and line break included.
    return page.left(at) + page.mid(at + end.size()) + end;
}

QString times(const QString& unit, int count)
{
    return unit.repeated(count);
}

// The page drawn 280 wide by the engine, as a challenge screen draws it.
QImage drawn(const QString& html)
{
    QTextDocument document;
    // Relative picture names such as header_bg.png are looked up under this address, so it is set
    // before the page is read.
    document.setBaseUrl(QUrl(QStringLiteral("qrc:/images/")));
    document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 11));
    document.setHtml(html);
    // The width must be set before the size is asked for, because the height follows from where
    // the lines break.
    document.setTextWidth(280);
    // int() cuts a fractional height, so one more row of pixels keeps the last line whole: 99.5
    // gives 100.
    QImage image(280, int(document.size().height()) + 1, QImage::Format_RGB32);
    // A new QImage holds undefined pixels. Without the fill two drawings of the same page could
    // differ wherever nothing is painted.
    image.fill(Qt::white);
    QPainter painter(&image);
    document.documentLayout()->draw(&painter, {});
    return image;
}

} // namespace

// Qt Test runs a slot once for each row that its partner ending in _data has filled. The tests
// here compare the writer's output as text, count its elements against the limits, look at a real
// WebView, and compare drawn pixels.
class PageWriterTest : public QObject {
    Q_OBJECT

private slots:
    // In these rows html is the page as an organiser may write it and written is the exact body
    // expected, down to quotes and blanks in the tags.
    void writesWhatTheAllowListHolds_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("written");
        QTest::newRow("text styles, paragraphs, breaks")
            << "<p><b>Bold</b> <i>it</i> <u>u</u><br>next</p>"
            << "<p><b>Bold</b> <i>it</i> <u>u</u><br>next</p>";
        QTest::newRow("every text escaped") << "a &lt;b&gt; &amp; \"q\" 5 > 3"
                                            << "a &lt;b&gt; &amp; \"q\" 5 &gt; 3";
        // A blank or a line break after '<' means no tag starts there, so the sign is escaped and
        // the rest stays as text.
        QTest::newRow("a blank after < is text") << "< b>x<\nb>y"
                                                 << "&lt; b&gt;x&lt;\nb&gt;y";
        // Here the content goes with the element, unlike the unknown elements of the next row,
        // whose text stays.
        QTest::newRow("scripts and style sheets are not text")
            << "<script>alert(1)</script>a<style>p {color: red}</style>b"
            << "ab";
        QTest::newRow("unknown elements go, their text stays")
            << "<marquee onclick='x'>move</marquee><form><input value=v>typed</form>"
            << "movetyped";
        // Attributes are written anew: the unit goes from 128px, the bare 28 gains quotes, and
        // onerror and style are left out.
        QTest::newRow("a picture keeps its address and size")
            << "<img src='logo.png' width='128px' height=28 onerror='x' style='position:fixed'>"
            << "<img src=\"logo.png\" width=\"128\" height=\"28\">";
        // Emptiness works outwards: with the i gone, the font around it is empty too and goes. A
        // single blank counts as content, so the u stays.
        QTest::newRow("a text style with nothing in it goes")
            << "<b></b><font color=red><i></i></font>x<u> </u>"
            << "x<u> </u>";
        QTest::newRow("a picture with no address goes") << "<img width=3>x"
                                                        << "x";
        // The address is written whatever its scheme, with its quotes escaped again, while onclick
        // and target go.
        QTest::newRow("a link keeps its address, checked when tapped")
            << "<a href=\"javascript:go('&quot;')\" onclick=x target=_blank>go</a>"
            << "<a href=\"javascript:go('&quot;')\">go</a>";
        // A font size out of range is dropped, not cut to a limit, and the element stays without
        // it. The colour name comes out in lower case.
        QTest::newRow("font colour and size")
            << "<font color='Red' size='+2' face='Comic'>f</font><font size=99>g</font>"
            << "<font color=\"red\" size=\"+2\">f</font><font>g</font>";
        // Each declaration is judged alone: position, behavior and the javascript picture go while
        // colour and size stay. A size without a unit is written in pixels, so 14 becomes 14px.
        QTest::newRow("style: what is known, checked")
            << "<span style='color: #f0a030; position: absolute; font-size: 14; "
               "background-image: url(javascript:x); behavior: url(x.htc)'>s</span>"
            << "<span style=\"color: #f0a030; font-size: 14px\">s</span>";
        // Unlike the font element's size, a style size beyond its limit is cut to it: 5000px to
        // 96px and 9999px to 200px, while the 2px beside it is kept.
        QTest::newRow("style: sizes are bounded")
            << "<span style='font-size: 5000px; padding: 2px 9999px'>s</span>"
            << "<span style=\"font-size: 96px; padding: 2px 200px\">s</span>";
        // Display and width are not written as styles: the first selects the table, and the
        // table's own width attribute stands for the second.
        QTest::newRow("a label styled as a block is a band")
            << "<label style='background-image: url(header_bg.png);display: block;width: "
               "100%;'>Rules</label>"
            << "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" "
               "style=\"background-image: url(header_bg.png)\"><tr><td>Rules</td></tr></table>";
        QTest::newRow("a div styled inline is a span")
            << "Tap <div style='background-color: lightblue;display: inline;padding-top:5px;'>"
               "<img src='a.png'></div> here"
            << "Tap <span style=\"background-color: lightblue; padding-top: 5px\"><img "
               "src=\"a.png\"></span> here";
        // The span of 99999 is cut to 16, which fills the row. No column is left for the second
        // cell, so its text joins the first one and reads "ab".
        QTest::newRow("a table: a row as wide as 16 columns")
            << "<table border=1 onload=x><tbody><tr><td colspan=99999>a</td><th>b</th></tr>"
               "</tbody></table>"
            << "<table border=\"1\"><tr><td colspan=\"16\">ab</td></tr></table>";
        // Loose text gets a row and a cell of its own, placed before the row that follows it.
        QTest::newRow("text loose in a table goes in a cell")
            << "<table>loose<tr><td>a</td></tr></table>"
            << "<table><tr><td>loose</td></tr><tr><td>a</td></tr></table>";
        QTest::newRow("a cell outside a table is its text") << "<td>a</td><tr>b"
                                                            << "ab";
        QTest::newRow("lists") << "<ul><li>a<li>b</ul><ol type=a start=3><li>c</ol>"
                               << "<ul><li>a</li><li>b</li></ul><ol type=\"a\" start=\"3\">"
                                  "<li>c</li></ol>";
        // The blank and line break between the closing tags are kept as text, and the bold part
        // follows them inside the body.
        QTest::newRow("text after the page goes in its body")
            << "<html><body>page</body> \n</html><b>rules</b>"
            << "page \n<b>rules</b>";
        QTest::newRow("the page's own encoding hint is not followed")
            << QString::fromUtf8("<meta charset='iso-8859-1'>caf\xc3\xa9")
            << QString::fromUtf8("caf\xc3\xa9");
        // The zero comes out as U+FFFD, the replacement character, so its place in the text is
        // still marked.
        QTest::newRow("a zero character")
            << QStringLiteral("a") + QChar(0) + "b" << QStringLiteral("a") + QChar(0xfffd) + "b";
        QTest::newRow("an inline picture: no SVG, no image element")
            << "<svg><image xlink:href='file:///etc/passwd'/>drawn</svg>"
            << "drawn";
    }

    void writesWhatTheAllowListHolds()
    {
        QFETCH(QString, html);
        QFETCH(QString, written);
        QCOMPARE(body(html), written);
    }

    void theFramesFontStays()
    {
        // The whole page is compared here instead of body(), because the font rule stands in the
        // head.
        const QString page = PageWriter::rebuild(DescriptionPage::html(QStringLiteral("x")));
        QCOMPARE(page, QStringLiteral("<html><head><style type=\"text/css\">body {font-family: "
                                      "Napoleon-Bold; font-size: 14px;}</style></head><body> \n"
                                      " \nx \n</body></html>"));
    }

    void limitsHoldWhateverTheSpelling_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<int>("texts"); // how many x the page holds, every one kept
        // Row counts are this size divided by the length of the repeated piece: "<table><tr><td>x"
        // has 16 characters, so 4096 of them make 65536, and "<ul><li>x" has 9, which gives 7281.
        const int big = 64 * 1024;
        QTest::newRow("nested <b>") << times("<b>x", 8000) << 8000;
        QTest::newRow("nested < b>") << times("< b>x", 8000) << 8000;
        // The quote opened after the stray '=' has no partner. It must not swallow the rest of the
        // page, so 8000 texts are still expected; the x in the title is no text and does not
        // count.
        QTest::newRow("a quote left open, then <b>")
            << "<i title=\"x\" ='>" + times("<b>x", 8000) << 8000;
        QTest::newRow("nested closed <div>")
            << times("<div>x", 5000) + times("</div>", 5000) << 5000;
        // The end tags for i match nothing that is open, and 3000 spans are open around them. The
        // texts between them must still come through.
        QTest::newRow("stray end tags deep down")
            << times("<span>", 3000) + times("</i>x", 8000) << 8000;
        QTest::newRow("tables in tables") << times("<table><tr><td>x", big / 16) << big / 16;
        // With the blank these are text and not tags, so the page holds the words and their x but
        // no table.
        QTest::newRow("tables in tables, a blank after <")
            << times("< table>< tr>< td>x", 3449) << 3449;
        QTest::newRow("lists in lists") << times("<ul><li>x", big / 9) << big / 9;
        QTest::newRow("one long list") << "<ul>" + times("<li>x", big / 5) << big / 5;
        QTest::newRow("one long table") << "<table>" + times("<tr><td>x", big / 9) << big / 9;
        QTest::newRow("cells loose in a long table")
            << "<table>" + times("<td>x", big / 5) << big / 5;
        QTest::newRow("a long table three deep")
            << "<table><tr><td><table><tr><td><table>" + times("<tr><td>x", big / 9) << big / 9;
        // Far more cells than a row may have: the width must stay within the limit, yet the text
        // of the cells beyond it is kept.
        QTest::newRow("one row of many cells") << "<table><tr>" + times("<td>x", 4000) << 4000;
        // 230 rows with one text each and one row with 300 loose items make 530 texts.
        QTest::newRow("items loose in a row of a long table")
            << "<table>" + times("<tr><td>x", 230) + "<tr>" + times("<li>x", 300) << 530;
        QTest::newRow("a paragraph in bold, over and over") << times("<b><p>x", big / 7) << big / 7;
        // The tag is built by a function called on the spot, with attributes a0 to a4999. Their
        // value is y, so that none could be mistaken for the x being counted.
        QTest::newRow("a tag of many attributes") << [] {
            QString tag = "<b";
            for (int n = 0; n < 5000; ++n)
                tag += QStringLiteral(" a%1=y").arg(n);
            return tag + ">x";
        }() << 1;
        // A label shown as a block is written as a table, so labels within labels run into the
        // limit on nested tables.
        QTest::newRow("labels as bands in bands")
            << times("<label style='display:block'>x", 4000) << 4000;
    }

    void limitsHoldWhateverTheSpelling()
    {
        QFETCH(QString, html);
        QFETCH(int, texts);
        // Measured on the body alone, so html and body themselves do not add to the depth.
        const QString written = body(html);
        const Shape shape = shapeOf(written);
        QVERIFY(shape.depth <= PageWriter::maxDepth);
        QVERIFY(shape.tablesDeep <= PageWriter::maxTables);
        QVERIFY(shape.rowsAndCells <= PageWriter::maxCells);
        QVERIFY(shape.items <= PageWriter::maxItems);
        QVERIFY(shape.widestRow <= PageWriter::maxColumns);
        // Paragraphs and divs share one limit. The count looks for the start of a tag, so a name
        // that merely begins with p, such as pre, would count as well.
        QVERIFY(written.count("<p") + written.count("<div") <= PageWriter::maxBlocks);
        // Keeping to a limit may cost elements but no text. An x inside a written tag, as in 14px,
        // would be counted too, so the rows must not lead to one.
        QCOMPARE(written.count('x'), texts);

        // The engine reads the page as written: no deeper than the limits.
        QTextDocument document;
        document.setHtml(PageWriter::rebuild(html));
        int frames = 0;
        // A table is a frame to the engine. The loop steps into the last child at each level, so
        // it measures the nesting along that one line, where the unclosed tables of the rows above
        // lie.
        for (QTextFrame* frame = document.rootFrame(); !frame->childFrames().isEmpty();
             frame = frame->childFrames().last())
            ++frames;
        QVERIFY(frames <= PageWriter::maxTables);
    }

    void picturesAreCounted()
    {
        // 500 pictures are meant to exceed the limit, and the exact comparison shows that the
        // first ones are kept rather than none.
        const QString written = body(times("<img src='a.png'>", 500));
        QCOMPARE(written.count("<img"), PageWriter::maxPictures);
    }

    void aWebViewDrawsTheWrittenPageAndKeepsTheOneItWasGiven()
    {
        WebView view;
        const QString page = QStringLiteral(
            "<html><body><label style='display: block;background-color: #f0a030;'>Head</label>"
            "<script>hidden()</script></body></html>tail");
        // The view draws the rebuilt page but hands back the page it was given, so script and tail
        // are still in loadedHTML() though the drawn text has no "hidden".
        view.loadHTMLString(page);
        QCOMPARE(view.loadedHTML(), page);
        QCOMPARE(view.document()->rootFrame()->childFrames().size(), 1); // the band
        QVERIFY(view.toPlainText().endsWith(QStringLiteral("tail")));
        QVERIFY(!view.toPlainText().contains(QStringLiteral("hidden")));
    }

    void ordinaryPagesLookAsTheyDid_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("before"); // as the engine was given it; empty: the same
        QTest::newRow("bold and italics")
            << "<p>Find the <b>red door</b> by the <i>old mill</i>, then <u>knock</u> "
               "twice.</p><p>Second paragraph &amp; more.</p>"
            << QString();
        QTest::newRow("a list") << "<p>Bring:</p><ul><li>a torch</li><li>a rope</li></ul>"
                                   "<ol><li>first</li><li>second</li></ol>"
                                << QString();
        QTest::newRow("a table")
            << "<table border='1' cellpadding='2'><tr><th>Team</th><th>Points</th></tr>"
               "<tr><td>Owls</td><td>12</td></tr></table>"
            << QString();
        QTest::newRow("a link") << "Read <a href='https://larkway.example/'>the rules</a> first."
                                << QString();
        QTest::newRow("a picture")
            << "<p>Look for this:</p><img src='qrc:/images/check.png' width='40' height='40'>"
               "<br>then scan."
            << QString();
        QTest::newRow("font colour and size")
            << "<font color='red' size='5'>Hot</font> and <font color='#3050f0'>cold</font>"
            << QString();
        // Before, the frame's bare font size was read as pixels too.
        QTest::newRow("the description frame")
            << DescriptionPage::html(QStringLiteral("Walk, <b>never</b> run.<br/>"))
                   .replace(QLatin1String("font-size: 14;"), QLatin1String("font-size: 14px;"))
            << QString();
        // The same page goes both ways: through the writer, and through drawnBefore() for the
        // picture it is compared with.
        const QString instructions =
            InformationPages::instructions(QStringLiteral("Stay on the <b>paths</b>."));
        QTest::newRow("the instructions page") << instructions << drawnBefore(instructions);
    }

    void ordinaryPagesLookAsTheyDid()
    {
        QFETCH(QString, html);
        QFETCH(QString, before);
        // An empty before means the engine was given the page as it stands, so html itself is
        // drawn for the comparison.
        const QImage old = drawn(before.isEmpty() ? html : before);
        const QImage after = drawn(PageWriter::rebuild(html));
        // The pictures are saved before the checks, because a failed check leaves the function at
        // once and there would be nothing to look at.
        if (old != after) {
            old.save(QDir::temp().filePath("page-before.png"));
            after.save(QDir::temp().filePath("page-after.png"));
        }
        // Sizes come first: when a page has grown or shrunk, the failure then names both sizes,
        // while the comparison of pixels just says false.
        QCOMPARE(after.size(), old.size());
        QVERIFY(after == old);
    }
};

// Creates the application object before the tests run; fonts, text layout and widgets need one.
QTEST_MAIN(PageWriterTest)
#include "tst_pagewriter.moc"
