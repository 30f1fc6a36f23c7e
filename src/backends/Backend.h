#pragma once

#include "desktops/DesktopSystem.h"
#include "platform/Platform.h"

#include <memory>

class MacPlatform;

// The system Tovali runs on, chosen once at start: its services and its desktops.
struct Backend {
    std::unique_ptr<Platform> platform;
    std::unique_ptr<DesktopSystem> desktops;
    // The Mac-only calls, where the system is a Mac; null elsewhere.
    MacPlatform *mac = nullptr;
    // Why there is none: one line for standard error, after "tovali: ".
    QString error;
};

// Who runs on the system: a command that acts and ends, or the menu-bar app, which lives in
// real time alongside the user (and other programs) for as long as it runs.
enum class BackendUse { command, app };

// The system named by TOVALI_PLATFORM: "gnome", GNOME Shell through Tovali's extension;
// "sway" or "i3", over their IPC socket; "kwin", KDE Plasma's window manager over D-Bus;
// "x11", the Linux desktop of $DISPLAY under its EWMH window manager; or "sim", the simulated
// Mac. Unset: the desktop of the session Tovali runs in (GNOME's when XDG_CURRENT_DESKTOP
// names it, whether or not the extension answers; i3 or sway when the session has their
// socket, else KWin when it is on the session bus, else an EWMH window manager on $DISPLAY);
// without one, none (the error says which systems Tovali knows). The simulated Mac runs only
// when named.
Backend chooseBackend(BackendUse use = BackendUse::command);

// Settles, before anything else runs, what the process takes from the user's session: where no
// D-Bus session bus runs, none is started for it.
void prepareSession();
