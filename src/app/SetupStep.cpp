/*
 * Builds the setup checklist from one reading of the conditions, without touching the system
 * itself. It starts from the full list of five rows and then removes or inserts rows by position,
 * so the order of the list and the order of these edits depend on each other.
 */
#include "app/SetupStep.h"

QList<SetupStep> setupSteps(const SetupState &state)
{
    // Positions matter below: 0 is the move, 1 to 3 are access, order and shortcuts, and 4 is
    // opening at login. The move row is never marked done, because it is dropped once the program
    // is in Applications.
    QList<SetupStep> steps{
        SetupStep{false, true, QStringLiteral("folder"), QStringLiteral("Move Tovali to Applications"),
            QStringLiteral("Tovali is running from a download or disk image. Move it to Applications so permissions, updates and Open at Login keep working."),
            QStringLiteral("Move to Applications"), SetupAction::moveToApplications},
        SetupStep{state.accessibility, true, QStringLiteral("hand.raised"), QStringLiteral("Allow Accessibility access"),
            state.accessibility
                    ? QStringLiteral("Granted. Tovali can see your windows and switch desktops.")
                    : QStringLiteral("Tovali reads window titles and positions, switches desktops and works Mission Control for you. In System Settings, turn on Tovali under Privacy & Security › Accessibility."),
            QStringLiteral("Open System Settings"), SetupAction::openAccessibilitySettings},
        SetupStep{state.fixedDesktopOrder, false, QStringLiteral("rectangle.split.3x1"), QStringLiteral("Keep desktops in a fixed order"),
            state.fixedDesktopOrder
                    ? QStringLiteral("Desktops stay where you put them, so names stay on the right one.")
                    : QStringLiteral("macOS currently reorders desktops by recent use, which shuffles your names around. Tovali can turn that off (the Dock restarts for a second)."),
            QStringLiteral("Turn Off Reordering"), SetupAction::turnOffReordering},
        SetupStep{state.desktopShortcuts, false, QStringLiteral("keyboard"), QStringLiteral("Desktop switching shortcuts"),
            state.desktopShortcuts
                    ? QStringLiteral("“Move left/right a space” are on. Tovali uses them to move between desktops quickly.")
                    : QStringLiteral("“Move left/right a space” are turned off. Tovali still works but switches desktops more slowly. Turn them back on under Keyboard Shortcuts › Mission Control."),
            QStringLiteral("Open Keyboard Settings"), SetupAction::openKeyboardSettings},
        SetupStep{state.openAtLogin, false, QStringLiteral("power"), QStringLiteral("Open at login"),
            state.openAtLogin
                    ? QStringLiteral("Tovali starts when you log in.")
                    : QStringLiteral("Start Tovali automatically so your names and layout are there after a restart."),
            QStringLiteral("Turn On"), SetupAction::turnOnOpenAtLogin},
    };
    // Takes three rows starting at position 1, leaving the move and login rows. A row added to the
    // list above must keep these three together or change the numbers here.
    if (!state.desktopConditions)
        steps.remove(1, 3);
    // Goes right after the move row, and so relies on that row still being there. Its done value
    // is the same accessibility flag, which here tells whether the extension is running.
    if (state.needsShellExtension)
        steps.insert(1, SetupStep{state.accessibility, true, QStringLiteral("hand.raised"), QStringLiteral("GNOME Shell extension"),
            state.accessibility
                    ? QStringLiteral("Running. Tovali can see your windows and switch workspaces.")
                    : QStringLiteral("GNOME lets only its Shell extensions see windows and switch workspaces. Tovali installs its extension for you and turns it on; on Wayland, GNOME Shell loads it at your next login."),
            QStringLiteral("Install Extension"), SetupAction::installShellExtension});
    // Comes last because the edits above count positions with the move row in front. Without
    // desktop conditions, with the extension needed and the program in Applications, five rows
    // become two, then three, then two: the extension and opening at login.
    if (state.inApplications)
        steps.removeFirst();
    return steps;
}
