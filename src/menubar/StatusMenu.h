#pragma once

#include "restore/ReportLine.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// What a status-menu item does when chosen.
enum class MenuAction {
    none,
    checkForUpdates,
    goToDesktop,
    restoreAll,
    restoreCurrent,
    cancelRestore,
    renameCurrent,
    openEditor,
    captureAll,
    openSetup,
    openSettings,
    openAbout,
    reloadLayout,
    keepOwnLayout,
    quit,
};

// One item of the status menu, or a separator.
struct MenuEntry {
    bool separator = false;
    QString title;
    bool enabled = false;
    bool checked = false;
    // Pressed with the platform's command modifier; empty for none.
    QString key;
    MenuAction action = MenuAction::none;
    // The desktop number of a desktop item.
    qint64 tag = 0;
    QList<MenuEntry> submenu;

    friend bool operator==(const MenuEntry &, const MenuEntry &) = default;
};

// Everything the status menu shows, read afresh each time it opens.
struct StatusMenuFacts {
    std::optional<QString> pendingVersion;
    std::optional<QString> loadError;
    std::optional<QString> saveError;
    // The layout file's name, when another program changed it while the app had edits of
    // its own to save.
    std::optional<QString> conflictFile;
    // Desktops the system has now, and desktops in the layout.
    qsizetype existingDesktops = 0;
    qsizetype layoutDesktops = 0;
    std::function<QString(qint64)> desktopName;
    std::optional<qint64> currentDesktop;
    bool restoring = false;
    QList<ReportLine> report;
    // The setup warnings.
    bool inApplications = true;
    bool trusted = true;
    // Access is GNOME Shell's extension of ours.
    bool needsShellExtension = false;
    bool reordersDesktops = false;
    bool shortcutsAvailable = true;
    bool canCheckForUpdates = false;
};

// The menu's items in order.
QList<MenuEntry> statusMenuEntries(const StatusMenuFacts &facts);

// The items as one line of JSON: each with title, enabled, checked, key and, for a submenu,
// its items; a separator is "-".
QString menuTrace(const QList<MenuEntry> &entries);
