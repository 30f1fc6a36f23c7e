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
    // Why there is none: one line for standard error.
    QString error;
};

// Who runs on the system: a command that acts and ends, or the menu-bar app, which lives in
// real time alongside the user (and other programs) for as long as it runs.
enum class BackendUse { command, app };

// The system named by TOVALI_PLATFORM: "sway" or "i3", over their IPC socket; "x11", the
// Linux desktop of $DISPLAY under its EWMH window manager; or "sim", the simulated Mac. Unset:
// i3 or sway when the session has their socket, else the Linux desktop when $DISPLAY reaches
// such a window manager, else the simulated Mac.
Backend chooseBackend(BackendUse use = BackendUse::command);
