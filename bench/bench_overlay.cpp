// The Mission Control name overlay's poll on a Mac with 16 desktops over 2 displays, with
// Mission Control closed (the poll's usual state, eight times a second) and open. Counters
// give the accessibility calls of one poll and how many label panels exist; benchmarks
// run 1,000 polls each.
#include "desktops/mac/MissionControlThumbnails.h"
#include "panels/LabelPanel.h"
#include "panels/MissionControlOverlay.h"
#include "platform/sim/SimulatedMac.h"
#include "support/SimWorld.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

namespace {

constexpr int desktopsPerDisplay = 8;
constexpr int pollsPerRun = 1000;

QByteArray twoDisplayWorld()
{
    QJsonArray displays;
    for (int d = 0; d < 2; ++d) {
        QJsonArray spaces;
        for (int s = 1; s <= desktopsPerDisplay; ++s)
            spaces.append(QJsonObject{{"id", d * 100 + s}});
        displays.append(QJsonObject{{"frame", QJsonArray{d * 1440, 0, 1440, 900}}, {"spaces", spaces}});
    }
    return QJsonDocument(QJsonObject{{"displays", displays}}).toJson();
}

// The panels run off screen here, where windows cannot be raised; Qt would say so each time
// a label shows, between the benchmark's lines.
QtMessageHandler usualHandler = nullptr;

void quietAboutRaising(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!message.contains(QStringLiteral("does not support raise()")))
        usualHandler(type, context, message);
}

void runPolls(benchmark::State &state, bool missionControlOpen)
{
    static const bool quiet = [] {
        usualHandler = qInstallMessageHandler(quietAboutRaising);
        return true;
    }();
    Q_UNUSED(quiet);
    auto mac = simulatedMac(twoDisplayWorld());
    MissionControlThumbnails thumbnails(*mac);
    MissionControlOverlay overlay(mac->clock(), thumbnails, [](qint64 n) { return QStringLiteral("Desktop %1").arg(n); },
                                  [] { return true; });
    if (missionControlOpen) {
        mac->workspace().openApplication(QStringLiteral("/System/Applications/Mission Control.app"), {});
        runFor(*mac, 1000);
    }
    overlay.tick();
    mac->resetCallCounts();
    qint64 polls = 0;
    for (auto _ : state) {
        for (int i = 0; i < pollsPerRun; ++i)
            overlay.tick();
        polls += pollsPerRun;
    }
    const QMap<QString, int> calls = mac->callCounts();
    double accessibility = 0;
    for (const char *kind : {"isProcessTrusted", "applicationElement", "setMessagingTimeout", "copyAttribute"})
        accessibility += double(calls.value(QString::fromLatin1(kind)));
    state.counters["accessibilityCallsPerPoll"] = accessibility / double(polls);
    state.counters["attributeReadsPerPoll"] = double(calls.value("copyAttribute")) / double(polls);
    state.counters["panels"] = double(overlay.panels().size());
    state.counters["labelsShown"] =
        double(std::count_if(overlay.panels().begin(), overlay.panels().end(),
                             [](const auto &panel) { return panel->isVisible(); }));
}

void BM_PollsWhileMissionControlIsClosed(benchmark::State &state)
{
    runPolls(state, false);
}

void BM_PollsWhileMissionControlIsOpen(benchmark::State &state)
{
    runPolls(state, true);
}

} // namespace

// CPU time of 1,000 polls; the poll runs on the main thread only.
BENCHMARK(BM_PollsWhileMissionControlIsClosed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PollsWhileMissionControlIsOpen)->Unit(benchmark::kMillisecond);
