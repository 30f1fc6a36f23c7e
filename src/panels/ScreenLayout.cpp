/*
 * Takes a snapshot of the screens and the pointer, and picks from such a snapshot the screen to
 * use; the pick reads nothing but its argument.
 */
#include "panels/ScreenLayout.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

ScreenLayout currentScreenLayout()
{
    ScreenLayout layout{{}, QCursor::pos()};
    QList<QScreen *> screens = QGuiApplication::screens();
    // Moved to the front because screenUnderPointer falls back on the first entry; without a
    // primary screen Qt's order stands.
    if (QScreen *primary = QGuiApplication::primaryScreen()) {
        screens.removeOne(primary);
        screens.prepend(primary);
    }
    for (const QScreen *screen : screens)
        layout.screens.append({screen->geometry(), screen->availableGeometry()});
    return layout;
}

std::optional<ScreenArea> screenUnderPointer(const ScreenLayout &layout)
{
    for (const ScreenArea &screen : layout.screens)
        if (screen.frame.contains(layout.pointer))
            return screen;
    if (layout.screens.isEmpty())
        return std::nullopt;
    return layout.screens.first();
}
