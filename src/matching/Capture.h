#pragma once

#include "desktops/Spaces.h"
#include "desktops/WindowInfo.h"
#include "model/LaunchItem.h"

class DesktopSystem;
class Platform;

// The open windows as layout items: one list per regular desktop of the current display,
// in desktop order; empty without a display.
QList<QList<LaunchItem>> captureWindows(Platform &platform, DesktopSystem &system);
// The same of windows already scanned, on that display.
QList<QList<LaunchItem>> captureWindows(Platform &platform, const QList<WindowInfo> &windows,
                                        const DisplaySpaces &display);
// What one window is written down as.
LaunchItem itemForWindow(const WindowInfo &window, Platform &platform);
