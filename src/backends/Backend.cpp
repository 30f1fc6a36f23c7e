#include "backends/Backend.h"

#include "backends/BusSystems.h"
#include "core/Paths.h"
#include "desktops/gnome/GnomeSession.h"
#include "desktops/i3ipc/I3Desktops.h"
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

// The Linux desktop of $DISPLAY under its EWMH window manager, named as given; none runs without
// a name.
Backend linuxDesktop(X11Connection::Opening opening, const std::optional<QString> &windowManager)
{
    if (!opening.connection)
        return failure(opening.error);
    // Desktops are the window manager's: without one there is nothing to drive.
    if (!windowManager)
        return failure(QStringLiteral("no EWMH window manager runs on the X display ")
                       + opening.connection->displayName());
    std::unique_ptr<X11Connection> connection = std::move(opening.connection);
    if (const QString problem = EwmhState::desktopsProblem(*connection, connection->defaultScreen());
        !problem.isEmpty())
        return failure(problem);
    Backend backend;
    backend.platform = std::make_unique<LinuxPlatform>();
    backend.desktops = std::make_unique<X11Desktops>(*backend.platform, std::move(connection));
    return backend;
}

std::optional<QString> windowManagerName(const X11Connection::Opening &opening)
{
    return opening.connection ? EwmhState::windowManagerName(*opening.connection, opening.connection->defaultScreen())
                              : std::nullopt;
}

Backend linuxDesktop()
{
    X11Connection::Opening opening = X11Connection::open();
    const std::optional<QString> windowManager = windowManagerName(opening);
    return linuxDesktop(std::move(opening), windowManager);
}

// i3 or sway over their IPC socket; x as I3Session::find takes it.
Backend i3ipcDesktop(std::unique_ptr<X11Connection> &x)
{
    I3Session::Finding found = I3Session::find(x);
    if (!found.session)
        return failure(found.error);
    Backend backend;
    backend.platform = std::make_unique<LinuxPlatform>();
    backend.desktops = std::make_unique<I3Desktops>(*backend.platform, std::move(*found.session));
    return backend;
}

// The desktop of the session Tovali runs in. Finding none is an error: acting on a simulated
// Mac instead would report a success that never reached the user's desktop.
Backend sessionDesktop(BackendUse use)
{
    // GNOME lets no other program drive its windows, though its X11 windows would seem to
    // allow it: there only the extension serves.
    if (isGnomeSession())
        return busSystems().gnome(use);
    // Under i3, which speaks EWMH too, its socket gives more.
    std::unique_ptr<X11Connection> x;
    if (Backend i3ipc = i3ipcDesktop(x); i3ipc.platform)
        return i3ipc;
    // Plasma's X11 session speaks EWMH too; KWin's own calls reach further. Only KWin, or a
    // session without an X window manager (Wayland), is worth asking: the others load no D-Bus.
    X11Connection::Opening opening = x ? X11Connection::Opening{std::move(x), {}} : X11Connection::open();
    const std::optional<QString> windowManager = windowManagerName(opening);
    if (!windowManager || *windowManager == u"KWin") {
        if (Backend kwin = busSystems().kwin(); kwin.platform)
            return kwin;
    }
    Backend x11 = linuxDesktop(std::move(opening), windowManager);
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
    if (name == u"sway" || name == u"i3") {
        std::unique_ptr<X11Connection> x;
        return i3ipcDesktop(x);
    }
    if (name == u"kwin")
        return busSystems().kwin();
    if (name == u"x11")
        return linuxDesktop();
    if (name == u"gnome")
        return busSystems().gnome(use);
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
