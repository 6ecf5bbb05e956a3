// Any markup through the page writer and then the rich-text engine, as a page view shows it: the
// page written is balanced and within the limits, the engine's document built from it nests no
// deeper than they allow, and its layout at a challenge screen's width ends within a bound.
#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include "FuzzSupport.h"
#include "ui/PageWriter.h"

namespace {

// The engine needs fonts, so a GUI application, on no screen.
void pageApplication()
{
    static int argc = 1;
    static char name[] = "larkway-fuzz";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_LOGGING_RULES", "*.debug=false;*.info=false;*.warning=false");
        // Kept to the end of the process, its font caches with it, so none reads as a leak.
        static QGuiApplication* app = new QGuiApplication(argc, argv);
        Q_UNUSED(app);
    }
}

// Tables in tables in the engine's document (a picture in a cell has a frame of its own too).
int tableDepth(QTextFrame* frame)
{
    int deepest = 0;
    for (QTextFrame* child : frame->childFrames())
        deepest = qMax(deepest, (qobject_cast<QTextTable*>(child) ? 1 : 0) + tableDepth(child));
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pageApplication();
    const QString markup = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString page = PageWriter::rebuild(markup);

    // Every element the writer opened it closed, no deeper than the limit, and no text holds a
    // tag of its own.
    static const QRegularExpression tag(QStringLiteral("<(/?)([a-z0-9]+)[^<>]*>"));
    QStringList open;
    int tables = 0, deepestTables = 0, cells = 0, items = 0;
    qsizetype at = 0;
    for (auto it = tag.globalMatch(page); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        FUZZ_CHECK(!page.mid(at, match.capturedStart() - at).contains(QLatin1Char('<')));
        at = match.capturedEnd();
        const QString name = match.captured(2);
        if (name == "br" || name == "hr" || name == "img")
            continue;
        if (match.capturedLength(1) > 0) {
            FUZZ_CHECK(!open.isEmpty() && open.takeLast() == name);
            tables -= name == "table" ? 1 : 0;
            continue;
        }
        open << name;
        FUZZ_CHECK(name == "html" || name == "head" || name == "body" || name == "style" ||
                   open.size() - 2 <= PageWriter::maxDepth);
        tables += name == "table" ? 1 : 0;
        deepestTables = qMax(deepestTables, tables);
        cells += name == "tr" || name == "td" || name == "th" ? 1 : 0;
        items += name == "li" || name == "dt" || name == "dd" ? 1 : 0;
    }
    FUZZ_CHECK(!page.mid(at).contains(QLatin1Char('<')));
    FUZZ_CHECK(open.isEmpty());
    FUZZ_CHECK(deepestTables <= PageWriter::maxTables);
    FUZZ_CHECK(cells <= PageWriter::maxCells);
    FUZZ_CHECK(items <= PageWriter::maxItems);

    // What the engine makes of it: no deeper, no more, and laid out in bounded time (a bound for
    // a runaway layout, far above any page's cost even instrumented on a busy machine).
    QElapsedTimer clock;
    clock.start();
    QTextDocument document;
    document.setHtml(page);
    document.setTextWidth(280);
    document.documentLayout()->documentSize();
    FUZZ_CHECK(clock.elapsed() < 8000);
    FUZZ_CHECK(tableDepth(document.rootFrame()) <= PageWriter::maxTables);
    int listItems = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        listItems += block.textList() ? 1 : 0;
    FUZZ_CHECK(listItems <= PageWriter::maxItems + PageWriter::maxCells);
    return 0;
}
