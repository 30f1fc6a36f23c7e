// Tovali on a headless sway: `tovali --go N` next to `swaymsg workspace number N`, process to
// process; an in-process switch and move of a real window; and a whole restore of three
// workspaces next to the apps' own start-up.
#include "DesktopBench.h"
#include "desktops/i3ipc/I3Desktops.h"
#include "platform/linux/LinuxPlatform.h"
#include "support/TilingUser.h"

namespace {

using namespace DesktopBench;

// One sway for every benchmark of the program, fresh for each.
TilingSession *sway(benchmark::State &state)
{
    static TilingSession session(TilingSession::Kind::sway);
    return freshSession(state, session, QStringLiteral("sway"));
}

// Tovali's own connection to the session's sway.
struct Desktops {
    LinuxPlatform platform;
    std::unique_ptr<I3Desktops> desktops;

    Desktops(benchmark::State &state, const TilingSession &session)
    {
        I3Connection::Opening opening = I3Connection::open(session.socketPath());
        if (opening.connection)
            desktops = std::make_unique<I3Desktops>(
                platform, I3Session{std::move(opening.connection), I3Commands::Dialect::sway, {}});
        else
            state.SkipWithError("sway's socket did not answer");
    }
};

// Each iteration: one switch by Tovali, then one back by swaymsg.
void BM_GoAgainstSwaymsg(benchmark::State &state)
{
    TilingSession *session = sway(state);
    if (!session)
        return;
    const TilingUser user(*session, "sway");
    goAgainst(
        state, "swaymsg", [&] { return user.tovali({"--go", "2"}).status == 0; },
        [&] { return ChildProcess::runTool("swaymsg", {"-s", session->socketPath(), "workspace number 1"}).succeeded; });
}
BENCHMARK(BM_GoAgainstSwaymsg)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_SwitchInProcess(benchmark::State &state)
{
    TilingSession *session = sway(state);
    if (!session)
        return;
    Desktops tovali(state, *session);
    if (tovali.desktops)
        switchBackAndForth(state, *tovali.desktops);
}
BENCHMARK(BM_SwitchInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MoveInProcess(benchmark::State &state)
{
    TilingSession *session = sway(state);
    if (!session)
        return;
    Desktops tovali(state, *session);
    if (tovali.desktops)
        moveBackAndForth(state, *session, tovali.platform, *tovali.desktops, "foot");
}
BENCHMARK(BM_MoveInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// A Wayland terminal, an X11 one, a Wayland one; workspaces come as the restore asks for them.
void BM_RestoreThreeWorkspaces(benchmark::State &state)
{
    TilingSession *session = sway(state);
    if (!session)
        return;
    Desktops tovali(state, *session);
    if (tovali.desktops)
        restoreAgainstStartUp(state, *session, tovali.platform, *tovali.desktops,
                              {{"foot", "foot"}, {"xterm", "debian-xterm"}, {"foot", "foot"}});
}
BENCHMARK(BM_RestoreThreeWorkspaces)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace
