#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

#include <functional>
#include <optional>

// One screen in global top-left coordinates: all of it, and the part that the desktop's
// own bars (menu bar, panels, dock) leave free.
struct ScreenArea {
    QRect frame;
    QRect available;

    friend bool operator==(const ScreenArea &, const ScreenArea &) = default;
};

// The screens, the primary one first, and where the pointer is.
struct ScreenLayout {
    QList<ScreenArea> screens;
    QPoint pointer;
};

// The screens and pointer of the display the app shows its windows on.
ScreenLayout currentScreenLayout();

using ScreenLayoutSource = std::function<ScreenLayout()>;

// The first screen whose frame holds the pointer, else the primary one; none without screens.
std::optional<ScreenArea> screenUnderPointer(const ScreenLayout &layout);
