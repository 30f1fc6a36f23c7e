// Tovali on a headless sway: `tovali --go N` next to `swaymsg workspace number N`, process to
// process; an in-process switch and move of a real window; and a whole restore of three
// workspaces next to the time the apps themselves take to start, one after another.
#include "desktops/i3ipc/I3Desktops.h"
#include "model/Store.h"
#include "platform/linux/LinuxPlatform.h"
#include "restore/Restorer.h"
#include "support/TilingUser.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// One sway for every benchmark of the program; null when it did not start.
TilingSession *sway(benchmark::State &state)
{
    static TilingSession session(TilingSession::Kind::sway);
    if (!session.isReady()) {
        state.SkipWithError(qPrintable("no sway: " + session.error()));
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

// Each iteration: one switch by Tovali, then one back by swaymsg.
void BM_GoAgainstSwaymsg(benchmark::State &state)
{
    TilingSession *session = sway(state);
    if (!session || !session->closeEverything())
        return;
    TilingUser user(*session, "sway");
    double tovali = 0;
    double swaymsg = 0;
    for (auto _ : state) {
        const double ours = secondsOf([&] { return user.tovali({"--go", "2"}).status == 0; });
        const double theirs = secondsOf([&] {
            QProcess tool;
            tool.start("swaymsg", {"-s", session->socketPath(), "workspace number 1"});
            return tool.waitForFinished(10000) && tool.exitCode() == 0;
        });
        if (ours < 0 || theirs < 0) {
            state.SkipWithError("a switch failed");
            break;
        }
        state.SetIterationTime(ours);
        tovali += ours;
        swaymsg += theirs;
    }
    state.counters["tovali_ms"] = benchmark::Counter(tovali * 1000, benchmark::Counter::kAvgIterations);
    state.counters["swaymsg_ms"] = benchmark::Counter(swaymsg * 1000, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = swaymsg > 0 ? tovali / swaymsg : 0;
}
BENCHMARK(BM_GoAgainstSwaymsg)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// Tovali's own connection to the session's sway.
struct Desktops {
    LinuxPlatform platform;
    std::unique_ptr<I3Desktops> desktops;

    explicit Desktops(const TilingSession &session)
    {
        I3Connection::Opening opening = I3Connection::open(session.socketPath());
        if (opening.connection)
            desktops = std::make_unique<I3Desktops>(
                platform, I3Session{std::move(opening.connection), I3Commands::Dialect::sway, {}});
    }
};

void BM_SwitchInProcess(benchmark::State &state)
{
    TilingSession *session = sway(state);
    if (!session || !session->closeEverything())
        return;
    Desktops tovali(*session);
    qint64 number = 1;
    for (auto _ : state) {
        number = number == 1 ? 2 : 1;
        if (!QCoro::waitFor(tovali.desktops->switchToDesktop(number))) {
            state.SkipWithError("the switch did not happen");
            break;
        }
    }
}
BENCHMARK(BM_SwitchInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MoveInProcess(benchmark::State &state)
{
    TilingSession *session = sway(state);
    if (!session || !session->closeEverything())
        return;
    Desktops tovali(*session);
    session->startClient("foot");
    if (!TilingSession::waitFor([&] { return !tovali.desktops->scanWindows(std::nullopt).isEmpty(); })) {
        state.SkipWithError("foot did not show");
        return;
    }
    const WindowInfo window = tovali.desktops->scanWindows(std::nullopt).first();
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
double startUpSeconds(TilingSession &session, DesktopSystem &desktops, const QString &program,
                      const QString &folder)
{
    const QUrl document = QUrl::fromLocalFile(folder);
    return secondsOf([&] {
        session.startClient(program, {}, folder);
        return TilingSession::waitFor([&] {
            const QList<WindowInfo> windows = desktops.scanWindows(std::nullopt);
            return std::any_of(windows.begin(), windows.end(),
                               [&](const WindowInfo &window) { return window.document == document; });
        }, 10000);
    });
}

// Workspace 1: foot in folder a; 2: xterm in folder b; 3: foot in folder c. Every run starts
// as after a login: only workspace 1, nothing open.
void BM_RestoreThreeWorkspaces(benchmark::State &state)
{
    TilingSession *session = sway(state);
    if (!session || !session->closeEverything())
        return;
    // What Tovali opens goes to the session.
    for (const auto &[name, value] : session->variables()) {
        if (value.isEmpty())
            qunsetenv(name.toUtf8().constData());
        else
            qputenv(name.toUtf8().constData(), value.toUtf8());
    }
    Desktops tovali(*session);
    QTemporaryDir folder;
    const QStringList folders{folder.filePath("a"), folder.filePath("b"), folder.filePath("c")};
    for (const QString &path : folders)
        QDir().mkpath(path);
    const QString layoutPath = folder.filePath("layout.json");
    CommandRun::writeFile(layoutPath, QStringLiteral(R"({"desktops": [
      {"name": "A", "items": [{"kind": "open", "appBundleID": "foot", "target": "%1"}]},
      {"name": "B", "items": [{"kind": "open", "appBundleID": "debian-xterm", "target": "%2"}]},
      {"name": "C", "items": [{"kind": "open", "appBundleID": "foot", "target": "%3"}]}]})")
                                          .arg(folders[0], folders[1], folders[2])
                                          .toUtf8());

    const QList<double> apps{startUpSeconds(*session, *tovali.desktops, "foot", folders[0]),
                             startUpSeconds(*session, *tovali.desktops, "xterm", folders[1]),
                             startUpSeconds(*session, *tovali.desktops, "foot", folders[2])};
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
