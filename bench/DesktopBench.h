#pragma once

// The shapes every benchmark on a real desktop shares: `tovali --go N` next to the desktop's
// own tool, a switch and a move in process, and a restore next to the apps' own start-up. A
// session is a tests/support one: closeEverything() and startClient(program, arguments, folder).
// Tovali in process is a bench's own struct (see registerInProcess).
#include "core/SignalWait.h"
#include "desktops/DesktopSystem.h"
#include "model/Store.h"
#include "platform/Platform.h"
#include "restore/Restorer.h"
#include "support/ChildProcess.h"
#include "support/CommandRun.h"
#include "support/SessionVariables.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace DesktopBench {

// The seconds run() took, or -1 when it failed.
inline double secondsOf(const std::function<bool()> &run)
{
    QElapsedTimer timer;
    timer.start();
    return run() ? double(timer.nsecsElapsed()) / 1e9 : -1;
}

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Measurements taken in pairs, one of Tovali's next to its baseline in the same iteration, so
// that both meet the same machine; reported as medians, the ratio as the median of the pairs'.
class Pairs {
public:
    void add(double tovali, double baseline)
    {
        m_tovali.push_back(tovali);
        m_baseline.push_back(baseline);
        m_ratios.push_back(tovali / baseline);
    }
    void report(benchmark::State &state, const std::string &tovali, const std::string &baseline,
                const std::string &ratio, double scale) const
    {
        state.counters[tovali] = median(m_tovali) * scale;
        state.counters[baseline] = median(m_baseline) * scale;
        state.counters[ratio] = median(m_ratios);
    }

private:
    std::vector<double> m_tovali;
    std::vector<double> m_baseline;
    std::vector<double> m_ratios;
};

// A session shared by every benchmark of a program in a fresh login's state, joined by this
// process the first time; null, and the benchmark skipped, when it did not start.
template <typename Session>
Session *freshSession(benchmark::State &state, Session &session, const QString &name)
{
    if (!session.isReady()) {
        state.SkipWithError(qPrintable("no " + name + ": " + session.error()));
        return nullptr;
    }
    [[maybe_unused]] static const bool joined = (joinSession(session.variables()), true);
    if (!session.closeEverything()) {
        state.SkipWithError(qPrintable(name + " did not close everything"));
        return nullptr;
    }
    return &session;
}

// Each iteration: one switch by `tovali --go`, then one back by the tool, whole processes both.
// Counters: tovali_ms, <tool>_ms and their ratio.
inline void goAgainst(benchmark::State &state, const std::string &tool, const std::function<bool()> &tovali,
                      const std::function<bool()> &theirs)
{
    Pairs pairs;
    for (auto _ : state) {
        const double ours = secondsOf(tovali);
        const double baseline = secondsOf(theirs);
        if (ours < 0 || baseline < 0) {
            state.SkipWithError("a switch failed");
            break;
        }
        state.SetIterationTime(ours);
        pairs.add(ours, baseline);
    }
    pairs.report(state, "tovali_ms", tool + "_ms", "ratio", 1000);
}

// Between desktops 1 and 2, each switch until the desktop system has confirmed it.
inline void switchBackAndForth(benchmark::State &state, DesktopSystem &desktops)
{
    QCoro::waitFor(desktops.ensureDesktops(2));
    qint64 number = 1;
    for (auto _ : state) {
        number = number == 1 ? 2 : 1;
        if (!QCoro::waitFor(desktops.switchToDesktop(number))) {
            state.SkipWithError("the switch did not happen");
            break;
        }
    }
}

// The first window Tovali can tell that is wanted, looked for whenever the desktop system
// reports windows that came or went: nothing is polled, so the wait adds no load of its own.
inline std::optional<WindowInfo> waitForWindow(Platform &platform, DesktopSystem &desktops,
                                               const std::function<bool(const WindowInfo &)> &wanted,
                                               qint64 timeoutMs = 10000)
{
    std::optional<WindowInfo> found;
    const auto look = [&] {
        const QList<WindowInfo> windows = desktops.scanWindows(std::nullopt);
        const auto window = std::find_if(windows.begin(), windows.end(), wanted);
        if (window != windows.end())
            found = *window;
        return found.has_value();
    };
    QCoro::waitFor(waitUntil(platform.clock(), timeoutMs, &desktops, &DesktopSystem::windowsChanged, look));
    return found;
}

// A window of a program started for it, moved between desktops 2 and 3. settleMs: how long
// the window is left alone after it showed, where a move would wait for it to settle.
template <typename Session>
void moveBackAndForth(benchmark::State &state, Session &session, Platform &platform, DesktopSystem &desktops,
                      const QString &program, int settleMs)
{
    QCoro::waitFor(desktops.ensureDesktops(3));
    const auto anyWindow = [](const WindowInfo &) { return true; };
    if (!session.startClient(program, {}, {}) || !waitForWindow(platform, desktops, anyWindow)) {
        state.SkipWithError(qPrintable(program + " did not show"));
        return;
    }
    QTest::qWait(settleMs);
    const auto window = waitForWindow(platform, desktops, anyWindow, 0);
    if (!window) {
        state.SkipWithError(qPrintable(program + " went away"));
        return;
    }
    qint64 number = 1;
    for (auto _ : state) {
        number = number == 2 ? 3 : 2;
        if (QCoro::waitFor(desktops.moveWindowToDesktop(*window, number))) {
            state.SkipWithError("the move did not happen");
            break;
        }
    }
    session.closeEverything();
}

// One desktop's app in a restore: the program, and the desktop entry the layout names it by.
struct App {
    QString program;
    QString entry;
};

// Desktop N holds apps[N - 1], opened in a folder of its own. Each iteration, from a fresh
// login's state both: the whole restore, and the same apps started one after another until
// Tovali can tell each one's window in its folder. Which goes first alternates, so neither
// always finds the other's files in the cache. Counters: restore_s, apps_s and their ratio.
template <typename Session>
void restoreAgainstStartUp(benchmark::State &state, Session &session, Platform &platform, DesktopSystem &desktops,
                           const QList<App> &apps)
{
    QTemporaryDir folder;
    QStringList folders;
    QJsonArray layout;
    for (qsizetype i = 0; i < apps.size(); ++i) {
        const QString number = QString::number(i + 1);
        folders.append(folder.filePath(number));
        QDir().mkpath(folders.last());
        const QJsonObject item{{"kind", "open"}, {"appBundleID", apps[i].entry}, {"target", folders.last()}};
        layout.append(QJsonObject{{"name", "Bench " + number}, {"items", QJsonArray{item}}});
    }
    const QString layoutPath = folder.filePath("layout.json");
    CommandRun::writeFile(layoutPath, QJsonDocument(QJsonObject{{"desktops", layout}}).toJson());
    Store store(platform, layoutPath);
    store.load(apps.size());
    Restorer restorer(platform, desktops, store);

    const std::function<bool()> restore = [&] {
        QCoro::waitFor(restorer.restore(std::nullopt));
        return restorer.problems().isEmpty();
    };
    const std::function<bool()> startApps = [&] {
        for (qsizetype i = 0; i < apps.size(); ++i) {
            const QUrl document = QUrl::fromLocalFile(folders[i]);
            const auto inFolder = [&](const WindowInfo &window) { return window.document == document; };
            if (!session.startClient(apps[i].program, {}, folders[i]) || !waitForWindow(platform, desktops, inFolder))
                return false;
        }
        return true;
    };
    const auto fromLogin = [&](const std::function<bool()> &run) {
        return session.closeEverything() ? secondsOf(run) : -1;
    };

    Pairs pairs;
    bool restoreFirst = false;
    for (auto _ : state) {
        const double first = fromLogin(restoreFirst ? restore : startApps);
        const double second = fromLogin(restoreFirst ? startApps : restore);
        const double restored = restoreFirst ? first : second;
        const double started = restoreFirst ? second : first;
        if (restored < 0) {
            const QList<ReportLine> problems = restorer.problems();
            state.SkipWithError(problems.isEmpty() ? "the windows did not close"
                                                   : qPrintable("the restore had problems: " + problems.first().text));
            break;
        }
        if (started < 0) {
            state.SkipWithError("the apps did not start");
            break;
        }
        state.SetIterationTime(restored);
        pairs.add(restored, started);
        restoreFirst = !restoreFirst;
    }
    session.closeEverything();
    pairs.report(state, "restore_s", "apps_s", "ratio_to_apps", 1);
}

// Registers the in-process benchmarks for a bench's InProcess: made from the benchmark's state,
// it holds a fresh session (session, a pointer), a platform and Tovali's desktops over the
// session (desktops, a pointer), and converts to false, the benchmark skipped, without them.
// It names what they use: the program whose window is moved (moved), how long that window is
// left alone after it showed, where a move would wait for it to settle (settleMs), and the app
// restored on each desktop (restored()).
template <typename InProcess>
bool registerInProcess()
{
    benchmark::RegisterBenchmark("BM_SwitchInProcess",
                                 [](benchmark::State &state) {
                                     if (InProcess tovali(state); tovali)
                                         switchBackAndForth(state, *tovali.desktops);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_MoveInProcess",
                                 [](benchmark::State &state) {
                                     if (InProcess tovali(state); tovali)
                                         moveBackAndForth(state, *tovali.session, tovali.platform, *tovali.desktops,
                                                          InProcess::moved, InProcess::settleMs);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_RestoreAgainstStartUp",
                                 [](benchmark::State &state) {
                                     if (InProcess tovali(state); tovali)
                                         restoreAgainstStartUp(state, *tovali.session, tovali.platform,
                                                               *tovali.desktops, InProcess::restored());
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(5);
    return true;
}

} // namespace DesktopBench
