#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>

#include "ui/AppFonts.h"
#include "ui/DescriptionPage.h"
#include "ui/WebView.h"

namespace {

// `unit` over and over, to `bytes` at most; `count` caps it lower.
QString repeated(const QString& unit, int bytes, int count = 1 << 30)
{
    QString body;
    while (body.size() + unit.size() <= bytes && count-- > 0)
        body += unit;
    return body;
}

QString page(int kind, int bytes)
{
    switch (kind) {
    case 0: // plain text in paragraphs, as a long rules page
        return repeated(QStringLiteral("<p>Stay on the paths, walk, never run, and keep your "
                                       "team together at every code you find.</p>"),
                        bytes);
    case 1: // nested unclosed <b>
        return repeated(QStringLiteral("<b>"), bytes) + QStringLiteral("deep");
    case 2: // nested unclosed <label>
        return repeated(QStringLiteral("<label>"), bytes) + QStringLiteral("deep");
    case 3: // <div> as deep as the page goes
        return repeated(QStringLiteral("<div>"), bytes) + QStringLiteral("deep");
    case 4: // closed <div>, half the page deep
        return repeated(QStringLiteral("<div>x"), bytes / 2) +
               repeated(QStringLiteral("</div>"), bytes / 2);
    case 5: // tables in tables
        return repeated(QStringLiteral("<table><tr><td>x"), bytes);
    case 6: // lists in lists
        return repeated(QStringLiteral("<ul><li>x"), bytes);
    case 7: // one long list
        return QStringLiteral("<ul>") + repeated(QStringLiteral("<li>x"), bytes);
    case 8: // one long table
        return QStringLiteral("<table>") + repeated(QStringLiteral("<tr><td>x"), bytes);
    case 9: // a table in a table in a table, then a long one
        return QStringLiteral("<table><tr><td><table><tr><td><table>") +
               repeated(QStringLiteral("<tr><td>x"), bytes);
    case 10: // tables in tables, a blank after each <
        return repeated(QStringLiteral("< table>< tr>< td>x"), bytes);
    case 11: // <b> with a blank after <
        return repeated(QStringLiteral("< b>"), bytes);
    case 12: // a quote a filter would think open, then nested <b>
        return QStringLiteral("<i title=\"x\" ='>") + repeated(QStringLiteral("<b>"), bytes);
    case 13: // lists in lists, a blank after each <
        return repeated(QStringLiteral("< ul>< li>x"), bytes);
    case 14: { // stray end tags under elements open deep down
        const QString open = repeated(QStringLiteral("<span>"), bytes / 4);
        return open + repeated(QStringLiteral("</i>x"), bytes - int(open.size()));
    }
    case 15: { // one start tag of many attributes
        QString tag = QStringLiteral("<b");
        for (int n = 0; tag.size() < bytes; ++n)
            tag += QStringLiteral(" a%1=x").arg(n);
        return tag + QStringLiteral(">x");
    }
    default: // a paragraph in bold, over and over
        return repeated(QStringLiteral("<b><p>x"), bytes);
    }
}

// Arguments: the shape, then the size. Shapes: 0 plain paragraphs, 1 nested <b>, 2 nested
// <label>, 3 nested <div>, 4 nested closed <div>, 5 nested tables, 6 nested lists, 7 one long
// list, 8 one long table, 9 a long table three tables deep, 10 nested tables spelled "< table>",
// 11 "< b>", 12 a quote left open then nested <b>, 13 nested lists spelled "< ul>", 14 stray
// end tags under deep elements, 15 a tag of many attributes, 16 "<b><p>x" over and over.
// One opening of a challenge screen's page: write, parse, layout at the screen's width, one paint.
void BM_openPage(benchmark::State& state)
{
    const QString html = DescriptionPage::html(page(int(state.range(0)), int(state.range(1))));
    WebView view;
    view.setTransparentBackground(true);
    view.resize(280, 200);
    for (auto _ : state) {
        view.loadHTMLString(html);
        benchmark::DoNotOptimize(view.document()->documentLayout()->documentSize());
        view.grab();
        state.PauseTiming();
        view.loadHTMLString(QString()); // the next round loads afresh
        state.ResumeTiming();
    }
    state.SetLabel(QStringLiteral("%1 characters").arg(html.size()).toStdString());
}
BENCHMARK(BM_openPage)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 16, 1), {64 * 1024, 1024 * 1024}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.3);

} // namespace

int main(int argc, char** argv)
{
    return runScreenBenchmarks(argc, argv);
}
