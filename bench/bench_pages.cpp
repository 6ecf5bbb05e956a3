#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>

#include "ui/AppFonts.h"
#include "ui/DescriptionPage.h"
#include "ui/WebView.h"

namespace {

constexpr int pageBytes = 64 * 1024;

// `unit` over and over, to 64 KB at most; `count` caps it lower.
QString repeated(const QString& unit, int count = pageBytes)
{
    QString body;
    while (body.size() + unit.size() <= pageBytes && count-- > 0)
        body += unit;
    return body;
}

QString page(int kind)
{
    switch (kind) {
    case 0: // plain text in paragraphs, as a long rules page
        return repeated(QStringLiteral("<p>Stay on the paths, walk, never run, and keep your "
                                       "team together at every code you find.</p>"));
    case 1: // 8,000 nested unclosed <b>, 24 KB
        return repeated(QStringLiteral("<b>"), 8000) + QStringLiteral("deep");
    case 2: // 16,000 nested unclosed <label>
        return repeated(QStringLiteral("<label>"), 16000) + QStringLiteral("deep");
    case 3: // <div> as deep as 64 KB goes
        return repeated(QStringLiteral("<div>")) + QStringLiteral("deep");
    case 4: // closed <div> as deep as 64 KB goes
        return repeated(QStringLiteral("<div>x"), 5400) + repeated(QStringLiteral("</div>"), 5400);
    case 5: // tables in tables
        return repeated(QStringLiteral("<table><tr><td>x"));
    case 6: // lists in lists
        return repeated(QStringLiteral("<ul><li>x"));
    case 7: // one long list
        return QStringLiteral("<ul>") + repeated(QStringLiteral("<li>x"));
    case 8: // one long table
        return QStringLiteral("<table>") + repeated(QStringLiteral("<tr><td>x"));
    default: // a table in a table in a table, then a long one
        return QStringLiteral("<table><tr><td><table><tr><td><table>") +
               repeated(QStringLiteral("<tr><td>x"));
    }
}

// Arguments: 0 plain paragraphs, 1 8,000 nested <b>, 2 16,000 nested <label>, 3 nested <div>,
// 4 nested closed <div>, 5 nested tables, 6 nested lists, 7 one long list, 8 one long table,
// 9 a long table three tables deep; all but 1 about 64 KB.
// One opening of a challenge screen's page: parse, layout at the screen's width, one paint.
void BM_openPage(benchmark::State& state)
{
    const QString html = DescriptionPage::html(page(int(state.range(0))));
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
BENCHMARK(BM_openPage)->DenseRange(0, 9)->Unit(benchmark::kMillisecond)->MinTime(0.3);

} // namespace

int main(int argc, char** argv)
{
    return runScreenBenchmarks(argc, argv);
}
