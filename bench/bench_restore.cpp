// A restore of a whole layout on a simulated Mac (its virtual duration next to the least time
// the scenario can take), and "--dump" end to end on worlds of 300 to 10,000 windows.
#include "core/VirtualClock.h"
#include "desktops/mac/MacDesktops.h"
#include "model/Store.h"
#include "platform/sim/SimulatedMac.h"
#include "restore/Restorer.h"
#include "support/CommandRun.h"
#include "support/TaskRunner.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The simulated Mac's timings the scenario uses (its defaults).
constexpr qint64 launchMs = 500;
constexpr qint64 windowMs = 200;
constexpr qint64 switchMs = 300;
constexpr qint64 missionControlOpenMs = 400;
constexpr qint64 missionControlCloseMs = 300;
// The restore run's and the mover's fixed pauses.
constexpr qint64 firstPollMs = 600;
constexpr qint64 placementPauseMs = 1200;
constexpr qint64 settleMs = 250;
// Mission Control: the pause once it is open, the drag gesture's pauses (hover, press, two legs
// of 30 and 15 steps of 16 ms with their holds, release), and the pause once it has closed.
constexpr qint64 openedPauseMs = 250;
constexpr qint64 dragMs = 150 + 200 + 30 * 16 + 500 + 15 * 16 + 400 + 500;
constexpr qint64 closedPauseMs = 300;

// One display with four desktops, desktop 1 current.
QByteArray fourDesktopWorld(const QJsonArray &apps, const QJsonArray &processes, const QJsonArray &windows)
{
    const QJsonObject world{
        {"displays", QJsonArray{QJsonObject{
                         {"id", "Main"},
                         {"frame", QJsonArray{0, 0, 1440, 900}},
                         {"spaces", QJsonArray{QJsonObject{{"id", 1}}, QJsonObject{{"id", 2}},
                                               QJsonObject{{"id", 3}}, QJsonObject{{"id", 4}}}},
                         {"current", 1}}}},
        {"apps", apps},
        {"processes", processes},
        {"windows", windows}};
    return QJsonDocument(world).toJson();
}

QJsonObject appEntry(const QString &name)
{
    return {{"bundleID", "com.example." + name}, {"name", name}};
}

QJsonObject appItem(const QString &name)
{
    return {{"kind", "app"}, {"appBundleID", "com.example." + name}};
}

// Four desktops, the user on desktop 1. Each desktop wants three apps:
//   1: Present1, Present2, Missing1        2: Present3, Missing2, Missing3
//   3: Misplaced1, Missing4, Present4      4: Misplaced2, Missing5, Missing6
// The Missing apps are installed but not running; Misplaced1's window is on desktop 1 and
// Misplaced2's on desktop 2.
struct Scenario {
    QByteArray world;
    QByteArray layout;
};

Scenario restoreScenario()
{
    const QStringList layoutNames[4] = {{"Present1", "Present2", "Missing1"},
                                        {"Present3", "Missing2", "Missing3"},
                                        {"Misplaced1", "Missing4", "Present4"},
                                        {"Misplaced2", "Missing5", "Missing6"}};
    const QHash<QString, int> runningOn{{"Present1", 1}, {"Present2", 1}, {"Present3", 2},
                                        {"Present4", 3}, {"Misplaced1", 1}, {"Misplaced2", 2}};
    QJsonArray apps, processes, windows, desktops;
    int pid = 100;
    for (int d = 0; d < 4; ++d) {
        QJsonArray items;
        for (const QString &name : layoutNames[d]) {
            apps.append(appEntry(name));
            items.append(appItem(name));
            if (const int space = runningOn.value(name)) {
                processes.append(QJsonObject{{"pid", ++pid}, {"bundleID", "com.example." + name}});
                windows.append(QJsonObject{{"id", pid},
                                           {"pid", pid},
                                           {"title", name + " window"},
                                           {"bounds", QJsonArray{40 + pid % 7 * 60, 60, 700, 500}},
                                           {"spaces", QJsonArray{space}}});
            }
        }
        desktops.append(QJsonObject{{"name", QString("Desktop %1").arg(d + 1)}, {"items", items}});
    }
    return {fourDesktopWorld(apps, processes, windows), QJsonDocument(QJsonObject{{"desktops", desktops}}).toJson()};
}

// The least virtual time the scenario can take: no window can be seen before it exists nor
// before the first look; every desktop step and settle, the pause before the placement check,
// and for each move opening Mission Control, the drag gesture and closing it again. Polling
// granularity is left out: the wait looks every 0.6 s, so a window that comes after 0.7 s is
// seen at 1.2 s.
qint64 restoreFloorMs()
{
    const qint64 waits = 6 * std::max(firstPollMs, launchMs + windowMs);
    // Desktops 1→2→3→4 for the missing items; 4→1 and 1→2 to reach the misplaced windows;
    // 2→1 home again: eight steps in six switches.
    const qint64 switches = 8 * switchMs + 6 * settleMs;
    const qint64 moves = 2 * (missionControlOpenMs + openedPauseMs + dragMs + missionControlCloseMs
                              + closedPauseMs);
    return waits + switches + placementPauseMs + moves;
}

void BM_RestoreWholeLayout(benchmark::State &state)
{
    const Scenario scenario = restoreScenario();
    QTemporaryDir folder;
    const QString layoutPath = folder.filePath("layout.json");
    CommandRun::writeFile(layoutPath, scenario.layout);
    qint64 virtualMs = 0;
    qsizetype problems = 0;
    for (auto _ : state) {
        auto mac = SimulatedMac::fromJson(scenario.world).mac;
        Store store(*mac, layoutPath);
        store.load(4);
        MacDesktops desktops(*mac);
        Restorer restorer(*mac, desktops, store);
        VirtualClock &clock = *mac->virtualClock();
        const qint64 start = clock.now();
        runToEnd(clock, restorer.restore(std::nullopt));
        virtualMs = clock.now() - start;
        problems = restorer.problems().size();
    }
    state.counters["virtual_s"] = double(virtualMs) / 1000.0;
    state.counters["floor_s"] = double(restoreFloorMs()) / 1000.0;
    state.counters["problems"] = double(problems);
}
BENCHMARK(BM_RestoreWholeLayout)->Unit(benchmark::kMillisecond);

// windowCount windows: 30 running apps sharing them evenly, spread over four desktops.
QByteArray bigWorld(int windowCount)
{
    constexpr int appCount = 30;
    QJsonArray apps, processes, windows;
    for (int a = 0; a < appCount; ++a) {
        const QString name = QString("App%1").arg(a);
        apps.append(appEntry(name));
        processes.append(QJsonObject{{"pid", 1000 + a}, {"bundleID", "com.example." + name}});
    }
    for (int w = 0; w < windowCount; ++w) {
        const int a = w % appCount;
        const int id = 10 + w;
        windows.append(QJsonObject{{"id", id},
                                   {"pid", 1000 + a},
                                   {"title", QString("App%1 window %2").arg(a).arg(w)},
                                   {"bounds", QJsonArray{20 * (w % 10), 30 + 10 * (w % 10), 700, 500}},
                                   {"spaces", QJsonArray{1 + id % 4}}});
    }
    return fourDesktopWorld(apps, processes, windows);
}

// "--dump" end to end, a new process each time; its wall time should grow linearly with the
// number of windows.
void BM_DumpEndToEnd(benchmark::State &state)
{
    const int windowCount = int(state.range(0));
    CommandRun run;
    run.writeWorld(bigWorld(windowCount));
    run.writeLayout(restoreScenario().layout);
    const QString expected = QString("%1 windows").arg(windowCount);
    for (auto _ : state) {
        const CommandResult result = run.run({"--dump"});
        if (result.status != 0 || !result.out.contains(expected)) {
            state.SkipWithError("--dump failed");
            break;
        }
    }
    state.counters["windows"] = windowCount;
}
BENCHMARK(BM_DumpEndToEnd)->Arg(300)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
