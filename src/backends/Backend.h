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

// The system named by TOVALI_PLATFORM ("sim", the default and so far the only one).
Backend chooseBackend();
