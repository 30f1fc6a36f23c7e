#pragma once

class QWidget;

// What Qt's window flags cannot say to an X11 window manager. Off X11 these do nothing.
namespace x11 {

// Whether see-through windows blend with what is below them: always off X11; on X11 only
// while a compositing manager runs.
bool windowsCanBlend();

// Keeps a window above the others and on every desktop, out of task bars and pagers. Call
// it before each mapping: window managers drop these states when a window is withdrawn.
void keepAboveOnEveryDesktop(QWidget &window);

} // namespace x11
