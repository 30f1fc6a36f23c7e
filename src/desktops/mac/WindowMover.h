#pragma once

#include "desktops/MoveFailure.h"
#include "desktops/WindowInfo.h"

#include <QCoro/QCoroTask>
#include <QPointF>

class DesktopSwitcher;
class MissionControl;
class MacPlatform;
class WindowScanner;

// Puts another application's window on a desktop the way a user would: a drag in Mission
// Control, else holding its title bar while stepping desktops.
class WindowMover {
public:
    WindowMover(MacPlatform &platform, WindowScanner &scanner, DesktopSwitcher &switcher,
                MissionControl &missionControl);

    QCoro::Task<MoveResult> moveWindowToDesktop(WindowInfo window, qint64 number);
    QCoro::Task<MoveResult> moveWindowToSpace(WindowInfo window, quint64 target);
    QCoro::Task<MoveResult> hopWindow(WindowInfo window, bool right);
    // Points on the window's own title bar that are not over a control, best first.
    QList<QPointF> titleBarGrabPoints(quint32 windowID, const QRectF &bounds);

private:
    // The hops of moveWindowToSpace; the caller puts the pointer back.
    QCoro::Task<MoveResult> hopUntilOnSpace(WindowInfo window, quint64 target);

    MacPlatform &m_platform;
    WindowScanner &m_scanner;
    DesktopSwitcher &m_switcher;
    MissionControl &m_missionControl;
};
