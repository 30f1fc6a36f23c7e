#pragma once

#include <QtGlobal>

#include <functional>

class Choosers;
class DesktopSystem;
class Platform;
class Restorer;
class Store;

// What the layout editor works on, and what it asks of the application that shows it. The
// application delegate fills it in; tests build one over a simulated Mac.
struct EditorContext {
    Platform &platform;
    DesktopSystem &desktops;
    // Every edit is written here at once; its delayed save writes the file.
    Store &store;
    // Only watched: Restore is disabled while a restore runs.
    Restorer &restorer;
    // Restores one desktop, by number, and reports it the application's way. Empty when the
    // process is not the menu-bar app: Restore then does nothing.
    std::function<void(qint64 number)> restoreDesktop;
    // Picks files, folders and apps; null for the system's dialogs.
    Choosers *choosers = nullptr;
};
