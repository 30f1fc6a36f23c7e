#include "backends/Backend.h"

#include "core/Paths.h"
#include "desktops/gnome/GnomeDesktops.h"
#include "desktops/gnome/ShellExtension.h"
#include "desktops/i3ipc/I3Desktops.h"
#include "desktops/kwin/KWinDBus.h"
#include "desktops/kwin/KWinDesktops.h"
#include "desktops/kwin/KWinScript.h"
#include "desktops/mac/MacDesktops.h"
#include "desktops/x11/EwmhState.h"
#include "desktops/x11/X11Desktops.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/SessionBus.h"
#include "platform/sim/SimulatedMac.h"

namespace {

Backend failure(const QString &error)
{
    Backend backend;
    backend.error = error;
    return backend;
}

Backend simulatedMac(BackendUse use)
{
    const QString worldPath = SimulatedMac::defaultWorldPath();
    if (worldPath.isEmpty())
        return failure(QStringLiteral("cannot find the world: TOVALI_SIM_WORLD or "
                                      "XDG_STATE_HOME is not valid in the file system's encoding"));
    SimulatedMac::Opening opening = SimulatedMac::fromFile(
        worldPath, use == BackendUse::app ? SimClockMode::real : SimClockMode::asWorldSays);
    if (!opening.mac)
        return failure(QStringLiteral("cannot load world %1: %2").arg(worldPath, opening.error));
    // The app shares the world with other programs for as long as it runs.
    if (use == BackendUse::app)
        opening.mac->goLive();
    Backend backend;
    backend.mac = opening.mac.get();
    // Element ids a scan learned serve the next run's first scan; they are checked at use.
    const QString state = Paths::stateFolder();
    backend.desktops = std::make_unique<MacDesktops>(
        *opening.mac, state.isEmpty() ? QString() : state + QStringLiteral("/tovali/element-ids.json"));
    backend.platform = std::move(opening.mac);
    return backend;
}

// Desktops are the window manager's: without one there is nothing to drive.
bool reachesWindowManager(X11Connection &connection)
{
    return EwmhState::windowManagerRuns(connection, connection.defaultScreen());
}

Backend linuxDesktop(std::unique_ptr<X11Connection> connection)
{
    if (const QString problem = EwmhState::desktopsProblem(*connection, connection->defaultScreen());
        !problem.isEmpty())
        return failure(problem);
    Backend backend;
    backend.platform = std::make_unique<LinuxPlatform>();
    backend.desktops = std::make_unique<X11Desktops>(*backend.platform, std::move(connection));
    return backend;
}

// The Linux desktop of $DISPLAY under its window manager.
Backend linuxDesktop()
{
    X11Connection::Opening opening = X11Connection::open();
    if (!opening.connection)
        return failure(opening.error);
    if (!reachesWindowManager(*opening.connection))
        return failure(QStringLiteral("no EWMH window manager runs on the X display ")
                       + opening.connection->displayName());
    return linuxDesktop(std::move(opening.connection));
}

// i3 or sway over their IPC socket.
Backend i3ipcDesktop()
{
    I3Session::Finding found = I3Session::find();
    if (!found.session)
        return failure(found.error);
    Backend backend;
    backend.platform = std::make_unique<LinuxPlatform>();
    backend.desktops = std::make_unique<I3Desktops>(*backend.platform, std::move(*found.session));
    return backend;
}

// GNOME Shell through the extension of ours that runs in it. The app starts without it, to
// offer to install it; a command would have nothing to act on.
Backend gnomeDesktop(ShellExtension::Finding found, BackendUse use)
{
    if (!found.shell || (!found.error.isEmpty() && use == BackendUse::command))
        return failure(found.error);
    Backend backend;
    backend.platform = std::make_unique<LinuxPlatform>();
    backend.desktops = std::make_unique<GnomeDesktops>(*backend.platform, std::move(found.shell));
    return backend;
}

// KWin, on Wayland or X11, over D-Bus.
Backend kwinDesktop()
{
    KWinDBus::Finding found = KWinDBus::find(KWinScript::path());
    if (!found.kwin)
        return failure(found.error);
    Backend backend;
    backend.platform = std::make_unique<LinuxPlatform>();
    // Which KWin desktop each number was last matched with: the user's, not the layout's.
    const QString state = Paths::stateFolder();
    backend.desktops = std::make_unique<KWinDesktops>(
        *backend.platform, std::move(found.kwin),
        state.isEmpty() ? QString() : state + QStringLiteral("/tovali/kwin-desktops.json"));
    return backend;
}

// The desktop of the session Tovali runs in. Finding none is an error: acting on a simulated
// Mac instead would report a success that never reached the user's desktop.
Backend sessionDesktop(BackendUse use)
{
    // GNOME lets no other program drive its windows, though its X11 windows would seem to
    // allow it: there only the extension serves.
    if (ShellExtension::Finding gnome = ShellExtension::find(); gnome.isGnome)
        return gnomeDesktop(std::move(gnome), use);
    // Under i3, which speaks EWMH too, its socket gives more.
    if (Backend i3ipc = i3ipcDesktop(); i3ipc.platform)
        return i3ipc;
    // Plasma's X11 session speaks EWMH too; KWin's own calls reach further.
    if (Backend kwin = kwinDesktop(); kwin.platform)
        return kwin;
    Backend x11 = linuxDesktop();
    if (x11.platform)
        return x11;
    return failure(QStringLiteral("found no desktop to act on (%1). Tovali knows “gnome” (GNOME Shell "
                                  "with Tovali's extension), “sway” and “i3” (their IPC socket), “kwin” "
                                  "(KDE Plasma), “x11” (an EWMH window manager on $DISPLAY) and “sim” (a "
                                  "simulated Mac, to try Tovali out); name one with TOVALI_PLATFORM, as in "
                                  "TOVALI_PLATFORM=sim tovali --dump")
                       .arg(x11.error));
}

} // namespace

Backend chooseBackend(BackendUse use)
{
    const QString name = qEnvironmentVariable("TOVALI_PLATFORM");
    if (name == u"sway" || name == u"i3")
        return i3ipcDesktop();
    if (name == u"kwin")
        return kwinDesktop();
    if (name == u"x11")
        return linuxDesktop();
    if (name == u"gnome")
        return gnomeDesktop(ShellExtension::find(), use);
    if (name == u"sim")
        return simulatedMac(use);
    if (!name.isEmpty())
        return failure(QStringLiteral("unknown platform “%1” in TOVALI_PLATFORM; the "
                                      "platforms are “gnome”, “kwin”, “x11”, “sway”, “i3” and “sim”")
                           .arg(name));
    return sessionDesktop(use);
}

void prepareSession()
{
    SessionBus::preventAutolaunch();
}
