/*
 * Checks PageNesting::flatten(), which removes tags that go past its limits on depth, tables, list
 * items and cells but keeps the text between them. Two data-driven tests cover pages returned
 * unchanged and pages cut at a depth of 2; the rest feed nested tables, oversized lists and an
 * unfinished tag to the default limits.
 */
#include <QtTest>

#include "ui/PageNesting.h"

namespace {

QString times(const QString& unit, int count)
{
    return unit.repeated(count);
}

} // namespace

class PageNestingTest : public QObject {
    Q_OBJECT

private slots:
    // Each row sits at or under the limits, so a single tag removed is a failure. The 500 open
    // paragraphs do not add up in depth, closed divs give their level back, and a > inside quotes
    // does not end a tag.
    void pagesWithinTheLimitsStayAsTheyAre_data()
    {
        QTest::addColumn<QString>("html");
        QTest::newRow("the information page's markup")
            << "<html><body><label style='display: block;'>Rules</label><p>1. <img "
               "src='scan_start.png' width='128px'> <b>now</b><br/></p><!-- <b><b><b> --></body>"
               "</html>";
        QTest::newRow("many unclosed paragraphs") << times("<p>one", 500);
        QTest::newRow("many closed divs") << times("<div><b>x</b></div>", 500);
        QTest::newRow("deep to the limit") << times("<b>", PageNesting::maxDepth) + "x";
        QTest::newRow("a quoted >") << times("<font title='a>b'>", 3) + "x";
        QTest::newRow("list items to the limit")
            << "<ul>" + times("<li>x", PageNesting::maxItems) + "</ul>";
        QTest::newRow("a table in a table")
            << "<table><tr><td><table><tr><td>x</td></tr></table></td></tr></table>";
    }

    void pagesWithinTheLimitsStayAsTheyAre()
    {
        QFETCH(QString, html);
        QCOMPARE(PageNesting::flatten(html), html);
    }

    void whatGoesDeeperIsLeftOutWithItsEndTag_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unclosed, two too deep")
            << times("<b>", 4) + "deep" << times("<b>", 2) + "deep";
        // With a depth of 2 the third and fourth start tags go, and two end tags go with them; an
        // end tag left over could close an element that is still meant to be open.
        QTest::newRow("closed, the end tags paired")
            << times("<i>", 4) + "x" + times("</i>", 4) + "after"
            << times("<i>", 2) + "x" + times("</i>", 2) + "after";
        QTest::newRow("text in between stays") << "<b>a<i>b<u>c</u>d</i>e</b>"
                                               << "<b>a<i>bcd</i>e</b>";
    }

    void whatGoesDeeperIsLeftOutWithItsEndTag()
    {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(PageNesting::flatten(html, 2), expected);
    }

    void longListsAndTablesStopAtTheirLimits()
    {
        // A third table goes with its rows and cells; the text joins the cell around it.
        QCOMPARE(PageNesting::flatten("<table><tr><td><table><tr><td><table><tr><td>x</td></tr>"
                                      "</table></td></tr></table></td></tr></table>"),
                 QStringLiteral("<table><tr><td><table><tr><td>x</td></tr></table></td></tr>"
                                "</table>"));
        const QString list = PageNesting::flatten("<ul>" + times("<li>x", 5000));
        QCOMPARE(list.count("<li>"), PageNesting::maxItems);
        QCOMPARE(list.count('x'), 5000); // every item's text stays, in the last item
        const QString table = PageNesting::flatten("<table>" + times("<tr><td>x</td></tr>", 5000));
        // Rows and cells share one limit: 5000 rows with one cell each offer 10000 start tags, of
        // which maxCells remain, with equally many end tags.
        QCOMPARE(table.count("<tr>") + table.count("<td>"), PageNesting::maxCells);
        QCOMPARE(table.count("</tr>") + table.count("</td>"), PageNesting::maxCells);
        QCOMPARE(table.count('x'), 5000);
    }

    void anUnfinishedTagEndsThePage()
    {
        // The 40 open b tags are cut to maxDepth, yet the tail that lacks its closing bracket is
        // copied unchanged, even though the depth is used up.
        QCOMPARE(PageNesting::flatten(times("<b>", 40) + "<i title='x"),
                 times("<b>", PageNesting::maxDepth) + "<i title='x");
    }
};

QTEST_MAIN(PageNestingTest)
#include "tst_pagenesting.moc"
