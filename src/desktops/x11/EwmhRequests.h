#pragma once

#include "desktops/x11/X11Connection.h"

#include <QStringList>

// The requests a pager makes; each is sent at once and takes effect when the window manager
// acts on it.
namespace EwmhRequests {

void showDesktop(X11Connection &x, int screen, quint32 desktop);
void moveWindow(X11Connection &x, int screen, xcb_window_t window, quint32 desktop);
void setDesktopCount(X11Connection &x, int screen, quint32 count);
void setDesktopNames(X11Connection &x, int screen, const QStringList &names);

} // namespace EwmhRequests
