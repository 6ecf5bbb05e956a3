/*
 * Checks richTextLayout(), which respells the markup that the text engine cannot lay out as it
 * stands, and the WebView that draws the result. One slot compares input and output as text, row
 * by row; the other loads a page into a view and looks at both the kept source and the drawn
 * document.
 */
#include <QTextFrame>
#include <QtTest>

#include "ui/RichTextLayout.h"
#include "ui/WebView.h"

class RichTextLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void spellsOutWhatTheEngineCannotDo_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("drawn");
        QTest::newRow("block label becomes a full-width band")
            << "<label style='background-image: url(header_bg.png);display: block;width: "
               "100%;'>Rules</label>"
            << "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" "
               "style=\"background-image: url(header_bg.png);\"><tr><td>Rules</td></tr></table>";
        QTest::newRow("inline div stays in its line")
            << "Tap <div  style='background-color: lightblue;display: inline;padding-top:5px;'>"
               "<img src='a.png'></div> here"
            << "Tap <span style=\"background-color: lightblue;padding-top:5px;\"><img "
               "src='a.png'></span> here";
        // The text moves in front of </body>, while the blank and line break between the two
        // closing tags stay where they were.
        QTest::newRow("text after the page moves into the body")
            << "<html><body>page</body> \n</html><b>rules</b>"
            << "<html><body>page<b>rules</b></body> \n</html>";
        // Nothing here needs respelling: the label has no block style, the div is a block already,
        // and a lone blank after the page is not worth moving.
        QTest::newRow("plain label, block div and a finished page stay")
            << "<label>a</label><div style='display: block'>b</div><html><body>c</body></html> "
            << "<label>a</label><div style='display: block'>b</div><html><body>c</body></html> ";
        QTest::newRow("an inline div holding a div is left alone")
            << "<div style='display: inline'><div>x</div></div>"
            << "<div style='display: inline'><div>x</div></div>";
    }

    void spellsOutWhatTheEngineCannotDo()
    {
        QFETCH(QString, html);
        QFETCH(QString, drawn);
        QCOMPARE(richTextLayout(html), drawn);
    }

    void aWebViewKeepsThePageItWasGiven()
    {
        WebView view;
        const QString page = QStringLiteral(
            "<html><body><label style='display: block;background-color: #f0a030;'>Head</label>"
            "</body></html>tail");
        view.loadHTMLString(page);
        // loadedHTML() must give back the page as loaded, not the respelled one that is drawn.
        QCOMPARE(view.loadedHTML(), page);
        // Drawn as a table, the rest after it in the body.
        QVERIFY(view.document()->rootFrame()->childFrames().size() == 1);
        QVERIFY(view.toPlainText().endsWith(QStringLiteral("tail")));
    }
};

QTEST_MAIN(RichTextLayoutTest)
#include "tst_richtextlayout.moc"
