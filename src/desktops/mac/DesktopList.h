#pragma once

#include "desktops/Spaces.h"

#include <optional>

class MacPlatform;

// Desktops as the window server sees them, asked afresh on every call.
class DesktopList {
public:
    explicit DesktopList(MacPlatform &platform);

    quint64 activeSpace() const;
    QList<DisplaySpaces> allDisplaySpaces() const;
    // The display that shows the active space; the first display when none does.
    std::optional<DisplaySpaces> currentDisplay() const;
    std::optional<qint64> currentDesktopNumber() const;
    std::optional<quint64> spaceForDesktop(qint64 number) const;
    QList<quint64> spacesForWindow(quint32 windowID) const;
    // The number of desktops of the current display; 0 without a display.
    qsizetype desktopCount() const;

    // Whether the system rearranges desktops by recent use (its default).
    bool desktopsReorderByRecentUse() const;
    // Turns that off and restarts the Dock.
    void fixDesktopOrder() const;

private:
    MacPlatform &m_platform;
};
