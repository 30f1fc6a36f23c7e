#pragma once

#include "desktops/x11/X11Connection.h"

#include <QList>
#include <QStringList>

#include <optional>

// The desktops of one X screen as its window manager publishes them.
struct ScreenDesktops {
    int screen = 0;
    quint32 count = 0;
    quint32 current = 0;

    friend bool operator==(const ScreenDesktops &, const ScreenDesktops &) = default;
};

// Where a client window is: the root it lives on and its _NET_WM_DESKTOP.
struct WindowPlace {
    bool exists = false;
    xcb_window_t root = XCB_NONE;
    std::optional<quint32> desktop;
};

// Reading the EWMH state of a server, asked afresh on every call.
namespace EwmhState {

// Whether an EWMH window manager runs on the screen: _NET_SUPPORTING_WM_CHECK names a window
// that names itself. Its properties on the root outlive a window manager that was killed.
bool windowManagerRuns(X11Connection &x, int screen);
// The running window manager's name for itself ("Openbox", "KWin"; empty when it gives none);
// none when no window manager runs.
std::optional<QString> windowManagerName(X11Connection &x, int screen);
// The screen's desktops; none without a running window manager, without desktops or with a
// broken count of them.
std::optional<ScreenDesktops> desktops(X11Connection &x, int screen);
// Why the desktops the screen's window manager publishes cannot be used: a count no desktop
// list has. Empty when nothing is wrong with them.
QString desktopsProblem(X11Connection &x, int screen);
QStringList desktopNames(X11Connection &x, int screen);
// The managed client windows, oldest first.
QList<xcb_window_t> clientList(X11Connection &x, int screen);
WindowPlace windowPlace(X11Connection &x, xcb_window_t window);

} // namespace EwmhState
