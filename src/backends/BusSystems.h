#pragma once

#include "backends/Backend.h"
#include "desktops/gnome/ExtensionInstaller.h"

// The desktop systems Tovali reaches over D-Bus, and putting GNOME's extension in place. They
// load D-Bus and GIO, which a command loads only when it uses them: it takes them from a module
// on first use; the app and the tests link them in.
class BusSystems {
public:
    virtual ~BusSystems() = default;

    // GNOME Shell through Tovali's extension. The app starts without it, to offer to install
    // it; a command would have nothing to act on.
    virtual Backend gnome(BackendUse use) = 0;
    // KWin, on Wayland or X11.
    virtual Backend kwin() = 0;
    // For the program in that folder.
    virtual ExtensionInstaller::Outcome installExtension(const QString &programFolder) = 0;
};

// This process's, from where its program takes them.
BusSystems &busSystems();
