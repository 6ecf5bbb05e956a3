#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/LWAppDelegate.h"
#include "common/TestDevice.h"
#include "hunt/Hunt.h"
#include "screens/AppScreens.h"
#include "store/QuestStore.h"
#include "store/Sqlite.h"
#include "ui/AppFonts.h"
#include "ui/TabBarController.h"

namespace {

enum Tab { home = 0, challenges = 1, points = 2 };
// What happens before each switch: nothing, one code of a kind scanned, a challenge answered or
// approved by the host.
enum Code {
    noCode = 0,
    pointsCode = 1,
    challengeCode = 2,
    prizeCode = 3,
    answer = 4,
    approval = 5
};

const char* scannedText(Code code)
{
    switch (code) {
    case pointsCode:
        return ", a points code scanned before each";
    case challengeCode:
        return ", a challenge code scanned before each";
    case prizeCode:
        return ", a prize code scanned before each";
    case answer:
        return ", a challenge answered before each";
    case approval:
        return ", a challenge approved before each";
    default:
        return "";
    }
}

// What the same switch took before the tabs followed single changes, where it was measured.
const char* anchor(Tab tab, int rows, Code code)
{
    if (rows != 50000)
        return "";
    if (code == pointsCode || code == challengeCode || code == prizeCode)
        return "; before: 16-34 ms";
    if (code == answer || code == approval)
        return tab == points ? "; before: 110-136 ms" : "; before: 443-643 ms";
    return "";
}

// The app on a hunt of `pointsRows` points codes and `challengeRows` challenges of every kind,
// written in one statement each (the app's own inserts take a commit per row).
struct TabbedHunt {
    TabbedHunt(int pointsRows, int challengeRows)
        : challengeRows(challengeRows), firstChallenge(pointsRows + 1)
    {
        registerAppScreens(device.storyboard, hunt);
        delegate = std::make_unique<LWAppDelegate>(device.platform);
        delegate->applicationDidFinishLaunchingWithOptions();
        delegate->applicationDidBecomeActive();
        QuestStore store(device.alerts, device.documents);
        store.checkDB();
        Database db(store.databasePath());
        db.exec(QStringLiteral(
                    "INSERT INTO LARKWAY (QRSTRING, CATEGORY, POINTS, TITLE, DESCRIPTION, ANSWER, "
                    "ACCEPTED, UPLOADED, CODEID, CODESTYLE) WITH RECURSIVE n(i) AS (SELECT 1 "
                    "UNION ALL SELECT i + 1 FROM n WHERE i < %1) SELECT 'points|a|5|5|' || i, "
                    "'points', 5, 'null', 'null', 'null', 'Yes', 'null', i, 'Scan' FROM n")
                    .arg(pointsRows)
                    .toUtf8());
        db.exec(QStringLiteral(
                    "INSERT INTO LARKWAY (QRSTRING, CATEGORY, POINTS, TITLE, DESCRIPTION, ANSWER, "
                    "ACCEPTED, UPLOADED, CODEID, CODESTYLE) WITH RECURSIVE n(i) AS (SELECT 1 "
                    "UNION ALL SELECT i + 1 FROM n WHERE i < %1) SELECT "
                    "CASE i % 5 WHEN 0 THEN 'trivia' WHEN 1 THEN 'multi' WHEN 2 THEN 'action' "
                    "WHEN 3 THEN 'photo' ELSE 'draw' END || '|x|5|5|Challenge ' || i || '|D|' || "
                    "i, CASE i % 5 WHEN 0 THEN 'trivia' WHEN 1 THEN 'multi' WHEN 2 THEN 'action' "
                    "WHEN 3 THEN 'photo' ELSE 'draw' END, 5, 'Challenge ' || i || ': find the "
                    "plaque by the old oak', 'Look for the brass plaque by the oldest oak on the "
                    "green, and tell us the year on it ' || i, 'null', 'No', 'No', 100000 + i, "
                    "'Download' FROM n")
                    .arg(challengeRows)
                    .toUtf8());
        delegate->window()->show();
        QApplication::processEvents();
    }

    // Home, then the tab: the time from the tap to its first painted frame.
    double switchTo(Tab tab)
    {
        TabBarController* tabs = delegate->tabBarController();
        tabs->setSelectedIndex(home);
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        tabs->setSelectedIndex(tab);
        QApplication::processEvents();
        delegate->window()->repaint();
        return double(timer.nsecsElapsed()) / 1e9;
    }

    // One more code of the kind given, as a scan writes it; or one challenge answered, or
    // approved, as their screens write it.
    void scanCode(Code code)
    {
        if (code == answer || code == approval) {
            QuestStore store(device.alerts, device.documents);
            // Each time another challenge, so every switch finds one row changed.
            const qint64 id = firstChallenge + (changed++ % qMax(challengeRows, 1));
            if (code == answer)
                store.updateRows("UPDATE LARKWAY SET ANSWER = ? WHERE ID = ?",
                                 {QStringLiteral("1887"), id});
            else
                store.updateAll("UPDATE LARKWAY SET ACCEPTED = ? WHERE ID = ?",
                                {{QStringLiteral("Yes"), id}});
            return;
        }
        QuestStore store(device.alerts, device.documents);
        ++scanned;
        const qint64 codeId = 900000 + scanned;
        if (code == pointsCode)
            store.savePointsData(QStringLiteral("points|b|5|5|%1").arg(scanned), "points", 5,
                                 codeId, "Scan");
        else if (code == prizeCode)
            store.savePrizeData(QStringLiteral("prize|b|%1").arg(scanned), "prize",
                                QStringLiteral("Golden Acorn"), codeId, "Scan");
        else
            store.saveChallengeData(QStringLiteral("trivia|b|5|5|%1").arg(scanned), "trivia", 5,
                                    QStringLiteral("Scanned challenge %1: the year on the "
                                                   "bandstand's plaque")
                                        .arg(scanned),
                                    "What year is on it?", codeId, "Scan");
    }

    TestDevice device;
    Hunt hunt{device.platform};
    std::unique_ptr<LWAppDelegate> delegate;
    int challengeRows;
    qint64 firstChallenge; // the ID of the first challenge row
    int scanned = 0;
    int changed = 0;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Switches on the big hunt and on an empty one, taking turns; `code`, when not noCode, happens
// in both before each switch, so every switch finds the database changed. The big hunt has
// `rows` rows: half points codes, half challenges of every kind; the empty one a single
// challenge, for the answers.
void runSwitches(benchmark::State& state, Tab tab, int rows, Code code)
{
    TabbedHunt big(rows / 2, rows - rows / 2);
    TabbedHunt empty(0, 1);
    big.switchTo(tab); // each tab's first showing builds its screen
    empty.switchTo(tab);
    std::vector<double> bigTimes, emptyTimes;
    for (auto _ : state) {
        if (code != noCode) {
            big.scanCode(code);
            empty.scanCode(code);
        }
        bigTimes.push_back(big.switchTo(tab));
        emptyTimes.push_back(empty.switchTo(tab));
        state.SetIterationTime(bigTimes.back());
    }
    const double bigMs = median(bigTimes) * 1e3;
    const double emptyMs = median(emptyTimes) * 1e3;
    state.counters["median_ms"] = bigMs;
    state.counters["empty_ms"] = emptyMs;
    std::printf("switch to %s, %d rows%s: %.2f ms (goal < 16%s), empty hunt %.2f ms, ratio "
                "%.2f\n",
                tab == points ? "Points" : "Challenges", rows, scannedText(code), bigMs,
                anchor(tab, rows, code), emptyMs, bigMs / emptyMs);
}

void BM_switchToPoints(benchmark::State& state)
{
    runSwitches(state, points, int(state.range(0)), Code(state.range(1)));
}
BENCHMARK(BM_switchToPoints)
    ->ArgsProduct({{10000, 50000}, {noCode, pointsCode, prizeCode, answer, approval}})
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_switchToChallenges(benchmark::State& state)
{
    runSwitches(state, challenges, int(state.range(0)), Code(state.range(1)));
}
BENCHMARK(BM_switchToChallenges)
    ->ArgsProduct({{10000, 50000}, {noCode, pointsCode, challengeCode, answer, approval}})
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runScreenBenchmarks(argc, argv);
}
