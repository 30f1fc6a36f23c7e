// Tovali on kwin_wayland with XWayland: `tovali --go N` next to setting the desktop manager's
// current desktop with dbus-send, process to process; an in-process switch, and a move of a
// real window, which is a run of Tovali's KWin script; and a whole restore of three desktops
// next to the apps' own start-up.
#include "DesktopBench.h"
#include "desktops/kwin/KWinDBus.h"
#include "desktops/kwin/KWinDesktops.h"
#include "platform/linux/LinuxPlatform.h"
#include "support/KWinSession.h"
#include "support/TilingUser.h"

namespace {

using namespace DesktopBench;

// One KWin for every benchmark of the program, fresh for each, with `count` desktops.
KWinSession *kwin(benchmark::State &state, uint count = 1)
{
    static KWinSession session;
    if (!freshSession(state, session, QStringLiteral("KWin")))
        return nullptr;
    for (uint position = 1; position < count; ++position) {
        if (!session.createDesktop(position, QString())) {
            state.SkipWithError("KWin made no desktop");
            return nullptr;
        }
    }
    return &session;
}

// Tovali's desktops over the session's KWin, with the script as built; no order remembered.
struct Desktops {
    LinuxPlatform platform;
    std::unique_ptr<KWinDesktops> desktops;

    explicit Desktops(benchmark::State &state)
    {
        KWinDBus::Finding found = KWinDBus::find(QStringLiteral(TOVALI_KWIN_SCRIPT));
        if (found.kwin)
            desktops = std::make_unique<KWinDesktops>(platform, std::move(found.kwin), QString());
        else
            state.SkipWithError(qPrintable("KWin did not answer: " + found.error));
    }
};

// Each iteration: one switch by Tovali, then one back by dbus-send.
void BM_GoAgainstDbusSend(benchmark::State &state)
{
    KWinSession *session = kwin(state, 2);
    if (!session)
        return;
    const TilingUser user(session->variables(), "kwin");
    const QString first = session->desktops().first().id;
    goAgainst(
        state, "dbus_send", [&] { return user.tovali({"--go", "2"}).status == 0; },
        [&] {
            return ChildProcess::runTool("dbus-send", {"--session", "--print-reply", "--dest=org.kde.KWin", "/VirtualDesktopManager",
                                          "org.freedesktop.DBus.Properties.Set",
                                          "string:org.kde.KWin.VirtualDesktopManager", "string:current",
                                          "variant:string:" + first})
                .succeeded;
        });
}
BENCHMARK(BM_GoAgainstDbusSend)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_SwitchInProcess(benchmark::State &state)
{
    if (!kwin(state, 2))
        return;
    Desktops tovali(state);
    if (tovali.desktops)
        switchBackAndForth(state, *tovali.desktops);
}
BENCHMARK(BM_SwitchInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MoveInProcess(benchmark::State &state)
{
    KWinSession *session = kwin(state, 3);
    if (!session)
        return;
    Desktops tovali(state);
    if (tovali.desktops)
        moveBackAndForth(state, *session, tovali.platform, *tovali.desktops, "xterm");
}
BENCHMARK(BM_MoveInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// An xterm on each of three desktops: KWinSession closes X11 windows only.
void BM_RestoreThreeDesktops(benchmark::State &state)
{
    KWinSession *session = kwin(state);
    if (!session)
        return;
    Desktops tovali(state);
    if (tovali.desktops)
        restoreAgainstStartUp(state, *session, tovali.platform, *tovali.desktops,
                              {{"xterm", "debian-xterm"}, {"xterm", "debian-xterm"}, {"xterm", "debian-xterm"}});
}
BENCHMARK(BM_RestoreThreeDesktops)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace
