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

// One KWin for every benchmark of the program, fresh for each.
KWinSession *kwin(benchmark::State &state)
{
    static KWinSession session;
    return freshSession(state, session, QStringLiteral("KWin"));
}

// Tovali in process on a fresh KWin, with the script as built and no order remembered.
struct Tovali {
    KWinSession *session;
    LinuxPlatform platform;
    std::unique_ptr<KWinDesktops> desktops;

    explicit Tovali(benchmark::State &state)
        : session(kwin(state))
    {
        if (!session)
            return;
        KWinDBus::Finding found = KWinDBus::find(QStringLiteral(TOVALI_KWIN_SCRIPT));
        if (found.kwin)
            desktops = std::make_unique<KWinDesktops>(platform, std::move(found.kwin), QString());
        else
            state.SkipWithError(qPrintable("KWin did not answer: " + found.error));
    }
    explicit operator bool() const { return desktops != nullptr; }

    // KWinSession closes X11 windows only.
    static constexpr const char *moved = "xterm";
    static constexpr int settleMs = 0;
    static QList<App> restored()
    {
        return {{"xterm", "debian-xterm"}, {"xterm", "debian-xterm"}, {"xterm", "debian-xterm"}};
    }
};

// Each iteration: one switch by Tovali, then one back by dbus-send.
void BM_GoAgainstDbusSend(benchmark::State &state)
{
    KWinSession *session = kwin(state);
    if (!session)
        return;
    if (!session->createDesktop(1, QString())) {
        state.SkipWithError("KWin made no second desktop");
        return;
    }
    const TilingUser user(session->variables(), "kwin");
    const QString first = session->desktops().first().id;
    goAgainst(
        state, "dbus_send", [&] { return user.tovali({"--go", "2"}).status == 0; },
        [&] {
            return ChildProcess::runTool("dbus-send",
                                         {"--session", "--print-reply", "--dest=org.kde.KWin", "/VirtualDesktopManager",
                                          "org.freedesktop.DBus.Properties.Set",
                                          "string:org.kde.KWin.VirtualDesktopManager", "string:current",
                                          "variant:string:" + first})
                .succeeded;
        });
}
BENCHMARK(BM_GoAgainstDbusSend)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

[[maybe_unused]] const bool registered = registerInProcess<Tovali>();

} // namespace
