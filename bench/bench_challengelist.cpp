#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include <QApplication>
#include <QListView>
#include <QScrollBar>

#include "challenges/ChallengeListScreen.h"
#include "common/ScreenDrivers.h"
#include "common/TestDevice.h"
#include "hunt/Hunt.h"
#include "store/QuestStore.h"
#include "ui/AppFonts.h"

namespace {

// A hunt's list on a real store: mostly challenges of every kind, a rule now and then with a
// description long enough to wrap, and the points and prize rows the list leaves out.
struct ListedHunt {
    explicit ListedHunt(int challenges) : store(device.alerts, device.documents)
    {
        store.checkDB();
        const char* categories[] = {"trivia", "multi", "action", "actpic", "photo", "draw"};
        for (int i = 0; i < challenges; ++i) {
            const QString title =
                QStringLiteral("Challenge %1: find the plaque by the old oak").arg(i);
            if (i % 10 == 9)
                store.saveChallengeData(QStringLiteral("rule|x|Rule %1").arg(i), "rule", 0, "null",
                                        QStringLiteral("Rule %1: stay on the paths, walk, never "
                                                       "run, and keep your team together.")
                                            .arg(i),
                                        i, "Download");
            else if (i % 10 == 8)
                store.saveChallengeData(
                    QStringLiteral("chkin|x|5|5|%1|Here|51.5|-0.12|x").arg(title), "chkin", 5,
                    title, "Check in here.", i, "Download");
            else
                store.saveChallengeData(QStringLiteral("%1|x|5|5|%2|D|%3")
                                            .arg(QLatin1String(categories[i % 6]), title)
                                            .arg(i),
                                        QLatin1String(categories[i % 6]), 5, title, "Do it.", i,
                                        "Download");
        }
        store.savePointsData("points|a|5|5|1", "points", 5, 1, "Scan");
        store.savePrizeData("prize|x|Acorn|2", "prize", "Acorn", 2, "Scan");
        list = std::make_unique<ChallengeListScreen>(device.platform, hunt);
        list->resize(320, 519);
    }

    TestDevice device;
    Hunt hunt{device.platform};
    QuestStore store;
    std::unique_ptr<ChallengeListScreen> list;
};

// What a filter tap does: the query, the rows and their heights (an appearance with nothing
// changed reuses them; bench_tabs times that).
void BM_showChallenges(benchmark::State& state)
{
    ListedHunt hunt(int(state.range(0)));
    bool all = false;
    for (auto _ : state) {
        all = !all;
        hunt.list->setViewOption(all ? QStringLiteral("all") : QStringLiteral("incomplete"));
        hunt.list->showChallenges();
        hunt.list->reloadData();
        benchmark::DoNotOptimize(drive(hunt.list.get()).tableView()->model()->rowCount());
    }
    state.counters["rows"] = double(hunt.list->challenges().size());
}
BENCHMARK(BM_showChallenges)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

// Scrolling: one screenful further down, painted. Only the rows on screen are drawn.
void BM_scrollChallenges(benchmark::State& state)
{
    ListedHunt hunt(int(state.range(0)));
    hunt.list->show();
    hunt.list->showChallenges();
    hunt.list->reloadData();
    QListView* view = drive(hunt.list.get()).tableView();
    view->doItemsLayout(); // the view lays its rows out lazily otherwise
    QScrollBar* bar = view->verticalScrollBar();
    QImage canvas(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        bar->setValue(bar->value() + view->viewport()->height() > bar->maximum()
                          ? 0
                          : bar->value() + view->viewport()->height());
        view->viewport()->render(&canvas);
    }
    state.counters["maximum"] = bar->maximum();
}
BENCHMARK(BM_scrollChallenges)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runScreenBenchmarks(argc, argv);
}
