/*
 * Reaches a desktop by posting the user's own left or right shortcut, one space at a time, and
 * watching the active space to see whether each press worked. switchToDesktop runs the loop,
 * readSpaceHotkey takes the key from the preferences before a press, and stepDesktop posts it and
 * polls. No route is kept between presses: the display and its spaces are read again on each pass.
 * When a shortcut is off or a press changes nothing in time, one pick in Mission Control takes
 * over and its result is final.
 */
#include "desktops/mac/DesktopSwitcher.h"

#include "core/Clock.h"
#include "core/Console.h"
#include "desktops/mac/DesktopList.h"
#include "desktops/mac/MissionControl.h"
#include "desktops/mac/SpacePosition.h"
#include "desktops/mac/TypedValues.h"
#include "platform/mac/MacPlatform.h"

#include <limits>

namespace {

const QString hotkeysDomain = QStringLiteral("com.apple.symbolichotkeys");
const QString hotkeysKey = QStringLiteral("AppleSymbolicHotKeys");
const QString moveLeftEntry = QStringLiteral("79");
const QString moveRightEntry = QStringLiteral("81");
const QString enabledKey = QStringLiteral("enabled");
const QString valueKey = QStringLiteral("value");
const QString parametersKey = QStringLiteral("parameters");

constexpr quint16 leftArrowKey = 123;
constexpr quint16 rightArrowKey = 124;
constexpr quint64 defaultFlags = EventFlag::control | EventFlag::secondaryFn | EventFlag::numericPad;

constexpr qint64 pollMs = 25;
constexpr qint64 stepTimeoutMs = 3500;
constexpr qint64 pauseBetweenPressesMs = 90;
constexpr int maximumPresses = 24;

SpaceHotkey defaultHotkey(bool right)
{
    return {right ? rightArrowKey : leftArrowKey, defaultFlags};
}

// The key code and flags of an entry's "value" > "parameters" (elements 2 and 3 of a list of
// integers with at least three). A key code outside 0 to 65535 or negative flags cannot be
// posted; such an entry counts as saying nothing usable, like a missing one.
std::optional<SpaceHotkey> hotkeyFromValue(const QVariant &value)
{
    const auto fields = TypedValues::map(value);
    if (!fields)
        return std::nullopt;
    const auto parameters = TypedValues::list(fields->value(parametersKey));
    if (!parameters || parameters->size() < 3)
        return std::nullopt;
    // Every element must be an integer, the otherwise unused first one too: [65535, 123, 0] gives
    // key code 123 without flags.
    QList<qint64> integers;
    for (const QVariant &parameter : *parameters) {
        const auto integer = TypedValues::integer(parameter);
        if (!integer)
            return std::nullopt;
        integers.append(*integer);
    }
    const qint64 keyCode = integers[1];
    const qint64 flags = integers[2];
    if (keyCode < 0 || keyCode > std::numeric_limits<quint16>::max() || flags < 0)
        return std::nullopt;
    return SpaceHotkey{quint16(keyCode), quint64(flags)};
}

} // namespace

DesktopSwitcher::DesktopSwitcher(MacPlatform &platform, MissionControl &missionControl)
    : m_platform(platform)
    , m_missionControl(missionControl)
{
}

// None means switched off and nothing else: preferences or an entry that cannot be read give the
// default arrow key instead.
std::optional<SpaceHotkey> DesktopSwitcher::readSpaceHotkey(bool right) const
{
    const auto hotkeys = TypedValues::map(m_platform.preferences().value(hotkeysKey, hotkeysDomain));
    if (!hotkeys)
        return defaultHotkey(right);
    const auto entry = TypedValues::map(hotkeys->value(right ? moveRightEntry : moveLeftEntry));
    if (!entry)
        return defaultHotkey(right);
    // Only a boolean false switches the shortcut off; a missing or differently typed value counts
    // as on.
    const QVariant enabled = entry->value(enabledKey);
    if (enabled.typeId() == QMetaType::Bool && !enabled.toBool())
        return std::nullopt;
    return hotkeyFromValue(entry->value(valueKey)).value_or(defaultHotkey(right));
}

bool DesktopSwitcher::desktopShortcutsAvailable() const
{
    // Both directions must be on, even though a given move may need only one.
    return readSpaceHotkey(true) && readSpaceHotkey(false);
}

QCoro::Task<bool> DesktopSwitcher::stepDesktop(bool right, qint64 timeoutMs)
{
    const auto hotkey = readSpaceHotkey(right);
    if (!hotkey)
        co_return false;
    WindowServer &windowServer = m_platform.windowServer();
    // Read before the key is posted, since arrival is measured against it; afterwards it could
    // already be the new space.
    const quint64 before = windowServer.activeSpace();
    if (Console::debugEnabled()) {
        Console::debug(QStringLiteral("step right=%1 key=%2 flags=%3 from space %4")
                           .arg(right ? QStringLiteral("true") : QStringLiteral("false"))
                           .arg(hotkey->keyCode)
                           .arg(hotkey->flags, 0, 16)
                           .arg(before));
    }
    windowServer.postKeyEvent(hotkey->keyCode, true, hotkey->flags);
    windowServer.postKeyEvent(hotkey->keyCode, false, hotkey->flags);
    if (timeoutMs <= 0)
        co_return false;
    // Sleeps first and then looks, so a time-out of 3500 ms with a 25 ms poll gives up after 140
    // looks. Only the sleeps are counted, so the real time can be longer. A change to any other
    // space counts as success, not just to the neighbour.
    for (qint64 elapsed = pollMs;; elapsed += pollMs) {
        co_await m_platform.clock().sleep(pollMs);
        if (windowServer.activeSpace() != before)
            co_return true;
        if (elapsed >= timeoutMs)
            co_return false;
    }
}

QCoro::Task<bool> DesktopSwitcher::switchToDesktop(qint64 number, qint64 settleMs)
{
    const DesktopList desktops(m_platform);
    for (int presses = 0;; ++presses) {
        const auto display = desktops.currentDisplay();
        if (!display)
            co_return false;
        const QList<SpaceRef> regular = regularDesktops(*display);
        // Also keeps the index below in range; without regular desktops every number fails here.
        if (number < 1 || number > regular.size())
            co_return false;
        const quint64 target = regular[number - 1].id;
        const quint64 active = desktops.activeSpace();
        if (active == target) {
            // Arriving after presses lets the system finish its animation.
            if (presses > 0)
                co_await m_platform.clock().sleep(settleMs);
            co_return true;
        }
        // Desktop numbers skip full-screen spaces but presses do not, so positions come from the
        // full list. With desktop 1, a full-screen space and desktop 2 in that order, going from 1
        // to 2 takes two presses.
        const auto from = positionOfSpace(active, display->all);
        const auto to = positionOfSpace(target, display->all);
        if (!from || !to)
            co_return false;

        if (!desktopShortcutsAvailable()) {
            const bool picked = co_await m_missionControl.pickDesktopInMissionControl(*to);
            if (picked)
                co_await m_platform.clock().sleep(settleMs);
            co_return picked;
        }
        // The direction is chosen anew on each pass, so if the user changes space meanwhile, the
        // next press still heads for the target.
        const bool stepped = co_await stepDesktop(*from < *to, stepTimeoutMs);
        if (!stepped) {
            const bool picked = co_await m_missionControl.pickDesktopInMissionControl(*to);
            co_return picked;
        }
        // Between presses the system needs a moment; a press that arrived is followed by the
        // settle pause alone.
        if (desktops.activeSpace() != target)
            co_await m_platform.clock().sleep(pauseBetweenPressesMs);
        if (presses + 1 == maximumPresses)
            co_return false;
    }
}
