/*
 * Supplies one fixed set of texts and flags for each kind of system. Each set is built on the
 * first call and then shared by reference, so callers may keep that reference while the program
 * runs. The GNOME set starts as a copy of the general Linux one, so a change there reaches GNOME
 * too unless it is overwritten.
 */
#include "desktops/SystemWords.h"

const SystemWords &SystemWords::mac()
{
    // Designated initializers have to follow the order in which the members are declared.
    // trustIsShellExtension is left out and keeps its default of false.
    static const SystemWords words{
        .appHome = QStringLiteral("Tovali lives in the menu bar (the stacked-rectangles icon)."),
        .showNameInBar = QStringLiteral("Show name in the menu bar"),
        .showNamesOverDesktops = QStringLiteral("Show names in Mission Control"),
        .revealFile = QStringLiteral("Show in Finder"),
        .desktopCaption = QStringLiteral("Desktop %1 in Mission Control"),
        .systemDesktop = QStringLiteral("macOS desktop"),
        .computer = QStringLiteral("Mac"),
        .missingTrust = QStringLiteral("Tovali needs Accessibility access. Enable it in System Settings › "
                                       "Privacy & Security › Accessibility, then try again."),
        .restoreDrivesTheMouse = true,
    };
    return words;
}

const SystemWords &SystemWords::linuxDesktop()
{
    static const SystemWords words{
        .appHome = QStringLiteral("Tovali lives in your panel's system tray."),
        .showNameInBar = QStringLiteral("Show name in the panel"),
        .showNamesOverDesktops = QStringLiteral("Show names in the desktop switcher"),
        .revealFile = QStringLiteral("Show in File Manager"),
        .desktopCaption = QStringLiteral("Workspace %1 of your desktop"),
        .systemDesktop = QStringLiteral("workspace"),
        .computer = QStringLiteral("computer"),
        .missingTrust = QStringLiteral("Tovali cannot reach your desktop's windows."),
        .restoreDrivesTheMouse = false,
    };
    return words;
}

const SystemWords &SystemWords::gnome()
{
    // GNOME has no tray of its own: Tovali's extension shows the app in the top bar.
    static const SystemWords words = [] {
        // Changing a copy inside the lambda lets the finished set be const. The file, caption,
        // workspace and computer texts stay as copied, and so does restoreDrivesTheMouse, which is
        // false.
        SystemWords gnome = linuxDesktop();
        gnome.appHome = QStringLiteral("Tovali lives in the top bar.");
        gnome.showNameInBar = QStringLiteral("Show name in the top bar");
        gnome.showNamesOverDesktops = QStringLiteral("Show names in the Activities overview");
        gnome.missingTrust = QStringLiteral("Tovali needs its GNOME Shell extension. Install it with "
                                            "“tovali --install-extension”, then log out and back in.");
        gnome.trustIsShellExtension = true;
        return gnome;
    }();
    return words;
}
