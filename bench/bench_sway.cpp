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

// Tovali in process on a fresh sway, over a connection of its own.
struct Tovali {
    TilingSession *session;
    LinuxPlatform platform;
    std::unique_ptr<I3Desktops> desktops;

    explicit Tovali(benchmark::State &state)
        : session(sway(state))
    {
        if (!session)
            return;
        I3Connection::Opening opening = I3Connection::open(session->socketPath());
        if (opening.connection)
            desktops = std::make_unique<I3Desktops>(
                platform, I3Session{std::move(opening.connection), I3Commands::Dialect::sway, {}});
        else
            state.SkipWithError("sway's socket did not answer");
    }
    explicit operator bool() const { return desktops != nullptr; }

    // Wayland and X11 terminals; workspaces come as the restore asks for them.
    static constexpr const char *moved = "foot";
    static constexpr int settleMs = 0;
    static QList<App> restored() { return {{"foot", "foot"}, {"xterm", "debian-xterm"}, {"foot", "foot"}}; }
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
        [&] {
            return ChildProcess::runTool("swaymsg", {"-s", session->socketPath(), "workspace number 1"}).succeeded;
        });
}
BENCHMARK(BM_GoAgainstSwaymsg)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

[[maybe_unused]] const bool registered = registerInProcess<Tovali>();

} // namespace
