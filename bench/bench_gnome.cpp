// Tovali on a headless GNOME Shell with its extension: `tovali --go N` next to the same switch
// made with `gdbus call`, process to process; an in-process switch and move of a real window;
// and a whole restore of three workspaces next to the time the apps themselves take to start,
// one after another.
#include "desktops/gnome/GnomeDesktops.h"
#include "desktops/gnome/ShellExtension.h"
#include "model/Store.h"
#include "platform/linux/LinuxPlatform.h"
#include "restore/Restorer.h"
#include "support/CommandRun.h"
#include "support/GnomeSession.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

// One GNOME Shell for every benchmark of the program; null when it did not start. Tovali's
// own connection and what it opens go to its session.
GnomeSession *gnome(benchmark::State &state)
{
    static GnomeSession session;
    static const bool joined = [] {
        for (const auto &[name, value] : session.variables()) {
            if (value.isEmpty())
                qunsetenv(name.toUtf8().constData());
            else
                qputenv(name.toUtf8().constData(), value.toUtf8());
        }
        return true;
    }();
    if (!session.isReady() || !joined) {
        state.SkipWithError(qPrintable("no GNOME Shell: " + session.error()));
        return nullptr;
    }
    return &session;
}

double secondsOf(const std::function<bool()> &run)
{
    QElapsedTimer timer;
    timer.start();
    return run() ? double(timer.nsecsElapsed()) / 1e9 : -1;
}

// Tovali's desktops over the session's extension.
struct Desktops {
    LinuxPlatform platform;
    std::unique_ptr<GnomeDesktops> desktops;

    Desktops()
    {
        ShellExtension::Finding found = ShellExtension::find();
        if (found.shell)
            desktops = std::make_unique<GnomeDesktops>(platform, std::move(found.shell));
    }
};

// Each iteration: one switch by Tovali, then one back by gdbus.
void BM_GoAgainstGdbus(benchmark::State &state)
{
    GnomeSession *session = gnome(state);
    if (!session || !session->closeEverything())
        return;
    CommandRun run;
    QList<std::pair<QString, QString>> environment = session->variables();
    environment += {{"TOVALI_PLATFORM", "gnome"}, {"XDG_DATA_HOME", ""}};
    double tovali = 0;
    double gdbus = 0;
    for (auto _ : state) {
        const double ours = secondsOf([&] { return run.run({"--go", "2"}, environment).status == 0; });
        const double theirs = secondsOf([&] {
            QProcess tool;
            tool.start("gdbus", {"call", "--session", "--dest", "app.tovali.Tovali.Shell", "--object-path",
                                 "/app/tovali/Tovali/Shell", "--method", "app.tovali.Tovali.Shell.ActivateWorkspace",
                                 "0"});
            return tool.waitForFinished(10000) && tool.exitCode() == 0;
        });
        if (ours < 0 || theirs < 0) {
            state.SkipWithError("a switch failed");
            break;
        }
        state.SetIterationTime(ours);
        tovali += ours;
        gdbus += theirs;
    }
    state.counters["tovali_ms"] = benchmark::Counter(tovali * 1000, benchmark::Counter::kAvgIterations);
    state.counters["gdbus_ms"] = benchmark::Counter(gdbus * 1000, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = gdbus > 0 ? tovali / gdbus : 0;
}
BENCHMARK(BM_GoAgainstGdbus)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_SwitchInProcess(benchmark::State &state)
{
    GnomeSession *session = gnome(state);
    if (!session || !session->closeEverything())
        return;
    Desktops tovali;
    qint64 number = 1;
    for (auto _ : state) {
        number = number == 1 ? 2 : 1;
        if (!tovali.desktops || !QCoro::waitFor(tovali.desktops->switchToDesktop(number))) {
            state.SkipWithError("the switch did not happen");
            break;
        }
    }
}
BENCHMARK(BM_SwitchInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MoveInProcess(benchmark::State &state)
{
    GnomeSession *session = gnome(state);
    if (!session || !session->closeEverything())
        return;
    Desktops tovali;
    session->startClient("xterm");
    if (!tovali.desktops
        || !GnomeSession::waitFor([&] { return !tovali.desktops->scanWindows(std::nullopt).isEmpty(); })) {
        state.SkipWithError("xterm did not show");
        return;
    }
    // Right after it opened, a move of an XWayland window waits for the client to settle;
    // measured is the move of a window that has.
    QTest::qWait(2000);
    const QList<WindowInfo> windows = tovali.desktops->scanWindows(std::nullopt);
    if (windows.isEmpty()) {
        state.SkipWithError("xterm went away");
        return;
    }
    const WindowInfo window = windows.first();
    qint64 number = 1;
    for (auto _ : state) {
        number = number == 2 ? 3 : 2;
        if (QCoro::waitFor(tovali.desktops->moveWindowToDesktop(window, number))) {
            state.SkipWithError("the move did not happen");
            break;
        }
    }
    session->closeEverything();
}
BENCHMARK(BM_MoveInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// Seconds from starting a terminal in a folder until Tovali can tell its window there.
double startUpSeconds(GnomeSession &session, DesktopSystem &desktops, const QString &program, const QString &folder)
{
    const QUrl document = QUrl::fromLocalFile(folder);
    return secondsOf([&] {
        session.startClient(program, {}, folder);
        return GnomeSession::waitFor([&] {
            const QList<WindowInfo> windows = desktops.scanWindows(std::nullopt);
            return std::any_of(windows.begin(), windows.end(),
                               [&](const WindowInfo &window) { return window.document == document; });
        }, 10000);
    });
}

// Workspace 1: xterm in folder a; 2: foot in folder b; 3: xterm in folder c. Every run starts
// with nothing open, on workspace 1.
void BM_RestoreThreeWorkspaces(benchmark::State &state)
{
    GnomeSession *session = gnome(state);
    if (!session || !session->closeEverything())
        return;
    Desktops tovali;
    if (!tovali.desktops) {
        state.SkipWithError("the extension did not answer");
        return;
    }
    QTemporaryDir folder;
    const QStringList folders{folder.filePath("a"), folder.filePath("b"), folder.filePath("c")};
    for (const QString &path : folders)
        QDir().mkpath(path);
    const QString layoutPath = folder.filePath("layout.json");
    CommandRun::writeFile(layoutPath, QStringLiteral(R"({"desktops": [
      {"name": "A", "items": [{"kind": "open", "appBundleID": "debian-xterm", "target": "%1"}]},
      {"name": "B", "items": [{"kind": "open", "appBundleID": "foot", "target": "%2"}]},
      {"name": "C", "items": [{"kind": "open", "appBundleID": "debian-xterm", "target": "%3"}]}]})")
                                          .arg(folders[0], folders[1], folders[2])
                                          .toUtf8());

    const QList<double> apps{startUpSeconds(*session, *tovali.desktops, "xterm", folders[0]),
                             startUpSeconds(*session, *tovali.desktops, "foot", folders[1]),
                             startUpSeconds(*session, *tovali.desktops, "xterm", folders[2])};
    if (apps.contains(-1) || !session->closeEverything()) {
        state.SkipWithError("the apps did not start");
        return;
    }
    const double appsSeconds = apps[0] + apps[1] + apps[2];

    Store store(tovali.platform, layoutPath);
    store.load(3);
    Restorer restorer(tovali.platform, *tovali.desktops, store);
    double seconds = 0;
    for (auto _ : state) {
        seconds = secondsOf([&] {
            QCoro::waitFor(restorer.restore(std::nullopt));
            return true;
        });
        state.SetIterationTime(seconds);
        if (!restorer.problems().isEmpty()) {
            state.SkipWithError(qPrintable("the restore had problems: " + restorer.problems().first().text));
            break;
        }
        state.PauseTiming();
        if (!session->closeEverything())
            state.SkipWithError("the windows did not close");
        state.ResumeTiming();
    }
    state.counters["restore_s"] = seconds;
    state.counters["apps_s"] = appsSeconds;
    state.counters["ratio_to_apps"] = seconds / appsSeconds;
}
BENCHMARK(BM_RestoreThreeWorkspaces)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace
