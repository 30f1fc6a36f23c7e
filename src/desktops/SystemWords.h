#pragma once

#include <QString>

// The texts that differ by system, chosen once with the desktop system: a Mac's are its own,
// and a user on a Linux desktop reads the words of a Linux desktop.
struct SystemWords {
    // Where the app's icon lives, as the welcome says it.
    QString appHome;
    QString showNameInBar;
    QString showNamesOverDesktops;
    QString revealFile;
    // "%1" is the desktop's number.
    QString desktopCaption;
    // What removing a desktop from the layout leaves alone.
    QString systemDesktop;
    QString computer;
    // Why a restore or a capture sees no windows (isTrusted() does not hold), and what the
    // user does about it.
    QString missingTrust;
    // Whether that access is Tovali's GNOME Shell extension, which the setup offers to install.
    bool trustIsShellExtension = false;
    // Whether a restore moves windows with the mouse, so that the user had better let go of it.
    bool restoreDrivesTheMouse = false;

    static const SystemWords &mac();
    static const SystemWords &linuxDesktop();
    // A Linux desktop's, but for where GNOME shows the app and the names.
    static const SystemWords &gnome();
};
