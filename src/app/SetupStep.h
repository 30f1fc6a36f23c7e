#pragma once

#include <QList>
#include <QString>

// The conditions the setup checks watch, as read at one moment.
struct SetupState {
    bool accessibility = false;
    bool fixedDesktopOrder = false;
    bool desktopShortcuts = false;
    bool openAtLogin = false;
    bool inApplications = false;
    // The system has the access, order and shortcut conditions at all.
    bool desktopConditions = true;
    // The desktop is GNOME's, reached through our Shell extension: there, access (above) is the
    // extension's being there.
    bool needsShellExtension = false;

    friend bool operator==(const SetupState &, const SetupState &) = default;
};

// What a step's button does.
enum class SetupAction {
    moveToApplications,
    openAccessibilitySettings,
    turnOffReordering,
    openKeyboardSettings,
    turnOnOpenAtLogin,
    installShellExtension,
};

// One row of the setup checklist.
struct SetupStep {
    bool done = false;
    // The program cannot work without it (true) or merely works better with it.
    bool required = false;
    // The icon shown while the step is not done.
    QString symbol;
    QString title;
    // Depends on done.
    QString detail;
    // The button that fixes the condition; shown only while not done.
    QString actionTitle;
    SetupAction action = SetupAction::moveToApplications;

    friend bool operator==(const SetupStep &, const SetupStep &) = default;
};

// The checklist's rows, in order; the first only while the program is not in Applications,
// the access, order and shortcut rows only on a system that has those conditions, the Shell
// extension's only on GNOME.
QList<SetupStep> setupSteps(const SetupState &state);
