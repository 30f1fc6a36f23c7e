// Tovali on a headless GNOME Shell with its extension: `tovali --go N` next to the same switch
// made with `gdbus call`, process to process; an in-process switch and move of a real window;
// and a whole restore of three workspaces next to the apps' own start-up.
#include "DesktopBench.h"
#include "desktops/gnome/GnomeDesktops.h"
#include "desktops/gnome/ShellExtension.h"
#include "platform/linux/LinuxPlatform.h"
#include "support/GnomeSession.h"


namespace {

using namespace DesktopBench;

// One GNOME Shell for every benchmark of the program, fresh for each.
GnomeSession *gnome(benchmark::State &state)
{
    static GnomeSession session;
    return freshSession(state, session, QStringLiteral("GNOME Shell"));
}

// Tovali in process on a fresh GNOME Shell, over its extension.
struct Tovali {
    GnomeSession *session;
    LinuxPlatform platform;
    std::unique_ptr<GnomeDesktops> desktops;

    explicit Tovali(benchmark::State &state)
        : session(gnome(state))
    {
        if (!session)
            return;
        ShellExtension::Finding found = ShellExtension::find();
        if (found.shell)
            desktops = std::make_unique<GnomeDesktops>(platform, std::move(found.shell));
        else
            state.SkipWithError(qPrintable("the extension did not answer: " + found.error));
    }
    explicit operator bool() const { return desktops != nullptr; }

    // X11 and Wayland terminals. Right after it opened, a move of an XWayland window waits for
    // the client to settle; measured is the move of a window that has.
    static constexpr const char *moved = "xterm";
    static constexpr int settleMs = 2000;
    static QList<App> restored() { return {{"xterm", "debian-xterm"}, {"foot", "foot"}, {"xterm", "debian-xterm"}}; }
};

// Each iteration: one switch by Tovali, then one back by gdbus.
void BM_GoAgainstGdbus(benchmark::State &state)
{
    GnomeSession *session = gnome(state);
    if (!session)
        return;
    CommandRun run;
    QList<std::pair<QString, QString>> environment = session->variables();
    environment += {{"TOVALI_PLATFORM", "gnome"}, {"XDG_DATA_HOME", ""}};
    goAgainst(
        state, "gdbus", [&] { return run.run({"--go", "2"}, environment).status == 0; },
        [] {
            return ChildProcess::runTool("gdbus", {"call", "--session", "--dest", "app.tovali.Tovali.Shell",
                                                   "--object-path", "/app/tovali/Tovali/Shell", "--method",
                                                   "app.tovali.Tovali.Shell.ActivateWorkspace", "0"})
                .succeeded;
        });
}
BENCHMARK(BM_GoAgainstGdbus)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

[[maybe_unused]] const bool registered = registerInProcess<Tovali>();

} // namespace
