// Scanning all windows of a busy Mac: 40 applications, 300 windows over 6 desktops. Each
// application lists only the current desktop's windows, so every one of them is probed for
// the windows elsewhere. Counters give the calls of one scan next to the floor: one window
// list, one accessibility list per application, one space query and at most three attribute
// reads per window.
#include "desktops/mac/WindowScanner.h"
#include "platform/sim/SimulatedMac.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int applications = 40;
constexpr int windows = 300;
constexpr int desktops = 6;

// An application's n-th window answers to element id 17 + 211 n, so a probe goes far.
QByteArray busyWorld()
{
    QJsonArray spaces;
    for (int id = 1; id <= desktops; ++id)
        spaces.append(QJsonObject{{"id", id}});
    QJsonArray apps;
    QJsonArray processes;
    for (int a = 0; a < applications; ++a) {
        const QString bundleID = QStringLiteral("com.example.app%1").arg(a);
        apps.append(QJsonObject{{"bundleID", bundleID}, {"name", QStringLiteral("App %1").arg(a)}});
        processes.append(QJsonObject{{"pid", 1000 + a}, {"bundleID", bundleID}});
    }
    QJsonArray list;
    for (int w = 0; w < windows; ++w) {
        const int n = w / applications;
        list.append(QJsonObject{{"id", 100 + w},
                                {"pid", 1000 + w % applications},
                                {"title", QStringLiteral("Window %1").arg(w)},
                                {"document", QStringLiteral("file:///Users/me/doc%1.txt").arg(w)},
                                {"bounds", QJsonArray{20 + w % 50, 40 + w % 30, 640, 480}},
                                {"spaces", QJsonArray{1 + w % desktops}},
                                {"axElement", 17 + 211 * n}});
    }
    return QJsonDocument(QJsonObject{
                             {"displays", QJsonArray{QJsonObject{{"spaces", spaces}, {"current", 1}}}},
                             {"apps", apps},
                             {"processes", processes},
                             {"windows", list}})
        .toJson();
}

std::unique_ptr<SimulatedMac> busyMac()
{
    return SimulatedMac::fromJson(busyWorld()).mac;
}

void reportCalls(benchmark::State &state, SimulatedMac &mac, qint64 scans)
{
    const QMap<QString, int> calls = mac.callCounts();
    const auto perScan = [&](const char *kind) { return double(calls.value(QString::fromLatin1(kind))) / double(scans); };
    double accessibility = 0;
    for (const char *kind : {"applicationElement", "setMessagingTimeout", "copyAttribute", "windowID",
                             "elementFromRemoteToken"})
        accessibility += perScan(kind);
    state.counters["windowList"] = perScan("windowList");
    state.counters["spaceQueries"] = perScan("spacesForWindows");
    state.counters["attributeReads"] = perScan("copyAttribute");
    state.counters["windowIDs"] = perScan("windowID");
    state.counters["tokens"] = perScan("elementFromRemoteToken");
    state.counters["accessibilityCalls"] = accessibility;
    // The floor's own kinds: window list, space queries and attribute reads (the lists included).
    state.counters["floorKindCalls"] = perScan("windowList") + perScan("spacesForWindows") + perScan("copyAttribute");
    state.counters["floor"] = 1 + applications + windows + 3 * windows;
}

// A scanner that has never seen these processes: every application is probed.
void BM_FirstScan(benchmark::State &state)
{
    auto mac = busyMac();
    qint64 scans = 0;
    qsizetype found = 0;
    for (auto _ : state) {
        WindowScanner scanner(*mac);
        found = scanner.scanWindows().size();
        ++scans;
    }
    reportCalls(state, *mac, scans);
    state.counters["windows"] = double(found);
}

// A new process's first scan, with the element ids an earlier process kept in its memo file,
// as every command-line run has them.
void BM_FirstScanWithMemoFile(benchmark::State &state)
{
    auto mac = busyMac();
    QTemporaryDir folder;
    const QString memoFile = folder.filePath("element-ids.json");
    WindowScanner(*mac, memoFile).scanWindows();
    mac->resetCallCounts();
    qint64 scans = 0;
    qsizetype found = 0;
    for (auto _ : state) {
        WindowScanner scanner(*mac, memoFile);
        found = scanner.scanWindows().size();
        ++scans;
    }
    reportCalls(state, *mac, scans);
    state.counters["windows"] = double(found);
}

// The same scanner again, as a restore's polling does: remembered element ids only.
void BM_RepeatScan(benchmark::State &state)
{
    auto mac = busyMac();
    WindowScanner scanner(*mac);
    scanner.scanWindows();
    mac->resetCallCounts();
    qint64 scans = 0;
    qsizetype found = 0;
    for (auto _ : state) {
        found = scanner.scanWindows().size();
        ++scans;
    }
    reportCalls(state, *mac, scans);
    state.counters["windows"] = double(found);
}

} // namespace

BENCHMARK(BM_FirstScan)->Unit(benchmark::kMillisecond)->UseRealTime(); // the probes run on worker threads
BENCHMARK(BM_FirstScanWithMemoFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RepeatScan)->Unit(benchmark::kMillisecond)->UseRealTime();
