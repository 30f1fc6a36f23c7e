#pragma once

#include "desktops/SystemWords.h"

#include <functional>

class SetupChecks;
class Store;

// What the welcome window works on, and the application's three ways on from it. The window
// closes itself, and records that setup was seen, before it runs any of them.
struct WelcomeContext {
    // Takes the fact that the welcome was seen, on every way of closing.
    Store &store;
    // Shown as the checklist; Capture waits for Accessibility.
    SetupChecks &checks;
    // "Capture Open Windows…": the application's capture command.
    std::function<void()> onCapture = {};
    // "Edit Layout…": opens the layout editor.
    std::function<void()> onEditLayout = {};
    // "Done": anything more the application does once the welcome is over.
    std::function<void()> onDone = {};
    // The words of the system the app runs on.
    SystemWords words = SystemWords::mac();
};
