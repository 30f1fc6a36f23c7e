#pragma once

#include "desktops/WindowInfo.h"
#include "desktops/x11/EwmhState.h"
#include "platform/linux/ProcessTable.h"

#include <QSet>

// Lists the user's app windows on the screens whose desktops are managed: the clients of the
// window manager that are ordinary app windows, not Tovali's own, each with its app (the
// desktop entry that claims its WM_CLASS) and, for a terminal, the folder its shell works in.
// Every question goes out before the first answer is read, so a scan costs a few round trips
// however many windows there are.
class WindowScan {
public:
    WindowScan(X11Connection &x, qint32 ownPid, ProcessTable processes = ProcessTable());

    // Windows in the window manager's order (oldest first), or only those of the given
    // processes; a window that names no process counts as process 0.
    QList<WindowInfo> scan(const QList<ScreenDesktops> &screens,
                           const std::optional<QSet<qint32>> &onlyProcesses);

private:
    X11Connection &m_x;
    qint32 m_ownPid;
    ProcessTable m_processes;
};
