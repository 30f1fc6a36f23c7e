#pragma once

#include <QColor>

#include <optional>

class QWidget;

// What Qt cannot ask of or say to an X11 window manager. Off X11 these do nothing.
namespace x11 {

// Whether see-through windows blend with what is below them: always off X11; on X11 only
// while a compositing manager runs.
bool windowsCanBlend();

// Puts a window on the desktop the user is on, where a window manager would otherwise leave
// it on the one where it was last shown (and switch there, or leave it iconified there).
// Call it before the window is shown and raised.
void moveToCurrentDesktop(QWidget &window);

// The colour the system tray asks its icons to draw in (_NET_SYSTEM_TRAY_COLORS); none when
// no tray gives one.
std::optional<QColor> trayForeground();

} // namespace x11
