#pragma once

#include <QCoro/QCoroTask>

#include <optional>

class MissionControl;
class MacPlatform;

// What every caller of switchToDesktop waits for the desktop to settle after arriving.
constexpr qint64 desktopSettleMs = 250;

// One "move left/right a space" shortcut.
struct SpaceHotkey {
    quint16 keyCode = 0;
    quint64 flags = 0;

    friend bool operator==(const SpaceHotkey &, const SpaceHotkey &) = default;
};

// Makes a desktop current with the user's shortcuts, one space per press, falling back to
// Mission Control.
class DesktopSwitcher {
public:
    DesktopSwitcher(MacPlatform &platform, MissionControl &missionControl);

    // None when that shortcut is switched off.
    std::optional<SpaceHotkey> readSpaceHotkey(bool right) const;
    bool desktopShortcutsAvailable() const;
    // True when the active space changed within the time-out.
    QCoro::Task<bool> stepDesktop(bool right, qint64 timeoutMs);
    // True when desktop number is current at the end.
    QCoro::Task<bool> switchToDesktop(qint64 number, qint64 settleMs);

private:
    MacPlatform &m_platform;
    MissionControl &m_missionControl;
};
