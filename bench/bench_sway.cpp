// Tovali on a headless sway: `tovali --go N` next to `swaymsg workspace number N`, process to
// process, and an in-process switch and move of a real window.
#include "desktops/i3ipc/I3Desktops.h"
#include "platform/linux/LinuxPlatform.h"
#include "support/TilingUser.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>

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

} // namespace
