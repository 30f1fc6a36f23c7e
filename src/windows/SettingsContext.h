#pragma once

#include "desktops/SystemWords.h"
#include "windows/AppLinks.h"

#include <functional>

class Platform;
class SettingsNavigation;
class SetupChecks;
class Store;
class Updater;

// What the settings window works on, and what it asks of the application that shows it. The
// application delegate fills it in; tests build one over a simulated Mac.
struct SettingsContext {
    Platform &platform;
    // The General pane's switches write here at once; its delayed save writes the file.
    Store &store;
    SetupChecks &checks;
    Updater &updater;
    // The pane shown; the window sets it when the user picks another.
    SettingsNavigation &navigation;
    // "Edit Layout…": opens the layout editor the application's way. Empty when the process
    // is not the menu-bar app: the button then does nothing.
    std::function<void()> openEditor = {};
    AppLinks links = {};
    // The words of the system the app runs on.
    SystemWords words = SystemWords::mac();
};
