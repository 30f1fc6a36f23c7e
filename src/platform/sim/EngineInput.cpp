// Keyboard and mouse: the desktop-switch shortcuts, Escape in Mission Control, and holding
// a window by its title bar.
#include "platform/sim/Engine.h"

#include "platform/sim/WorldRules.h"

namespace sim {

namespace {

// Tested only while Mission Control is shown; at other times this key goes through the shortcut
// test like the rest.
constexpr quint16 escapeKey = 53;
// Measured down from the window's top edge: with the top at 70, a press at y 97 is on the title
// bar and one at y 98 is not.
constexpr qreal titleBarHeight = 28;
// A press this close to the window's left edge raises the window but does not take hold of it.
constexpr qreal controlsWidth = 70;
// Flag bits outside these four are dropped from both the shortcut and the event before they are
// compared, so they cannot stop a match.
constexpr quint64 modifierMask =
    EventFlag::shift | EventFlag::control | EventFlag::option | EventFlag::command;

struct Hotkey {
    qint64 keyCode = 0;
    qint64 flags = 0;
};

// QVariant would also turn text and booleans into a double, so both types are refused by name. 124
// and 124.0 give 124; 123.5 and the text "124" give nothing.
std::optional<qint64> wholeNumber(const QVariant &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    const bool numeric = value.typeId() != QMetaType::QString && value.typeId() != QMetaType::Bool;
    if (!ok || !numeric || number != double(qint64(number)))
        return std::nullopt;
    return qint64(number);
}

// The move-left (79) or move-right (81) shortcut as the symbolic hotkeys preference sets it;
// none when it is switched off.
std::optional<Hotkey> spaceHotkey(const QVariantMap &preferences, bool right)
{
    // Control with the left (123) or right (124) arrow key, used whenever the preference is absent
    // or malformed.
    const Hotkey fallback{right ? 124 : 123, qint64(EventFlag::control)};
    const QVariant hotkeys = preferences.value(QStringLiteral("com.apple.symbolichotkeys"))
                                 .toMap()
                                 .value(QStringLiteral("AppleSymbolicHotKeys"));
    const QVariant entry = hotkeys.toMap().value(right ? QStringLiteral("81") : QStringLiteral("79"));
    if (entry.typeId() != QMetaType::QVariantMap)
        return fallback;
    const QVariantMap fields = entry.toMap();
    const QVariant enabled = fields.value(QStringLiteral("enabled"));
    // Only a real boolean false switches the shortcut off; a missing or differently typed value
    // leaves it on.
    if (enabled.typeId() == QMetaType::Bool && !enabled.toBool())
        return std::nullopt;
    const QVariantList parameters =
        fields.value(QStringLiteral("value")).toMap().value(QStringLiteral("parameters")).toList();
    // The first parameter is not read, but the list must hold all three, because the key code is
    // at index 1 and the modifier flags at index 2.
    if (parameters.size() < 3)
        return fallback;
    const auto keyCode = wholeNumber(parameters[1]);
    const auto flags = wholeNumber(parameters[2]);
    if (!keyCode || !flags)
        return fallback;
    return Hotkey{*keyCode, *flags};
}

// A switched-off shortcut arrives as none and matches nothing. Modifiers must be equal, not merely
// included: Control+Shift does not trigger a Control shortcut.
bool matches(const std::optional<Hotkey> &hotkey, quint16 keyCode, quint64 flags)
{
    return hotkey && hotkey->keyCode == keyCode &&
           (quint64(hotkey->flags) & modifierMask) == (flags & modifierMask);
}

QString pointText(QPointF point)
{
    return QStringLiteral("(%1, %2)").arg(point.x()).arg(point.y());
}

} // namespace

// Presses and releases are both journalled, but only presses act. While Mission Control is shown
// it swallows all keys, so the desktop shortcuts do nothing there.
void Engine::keyEvent(quint16 keyCode, bool keyDown, quint64 flags)
{
    journal(QStringLiteral("key %1 %2 flags 0x%3")
                .arg(keyCode)
                .arg(keyDown ? QStringLiteral("down") : QStringLiteral("up"))
                .arg(flags, 0, 16));
    if (!keyDown)
        return;
    if (missionControlShown()) {
        if (keyCode == escapeKey)
            closeMissionControl();
        return;
    }
    // The preferences are read again at each press, so a change counts at once. If both shortcuts
    // are the same combination, left wins.
    for (const bool right : {false, true})
        if (matches(spaceHotkey(world.preferences, right), keyCode, flags)) {
            // Only the direction is captured. The desktop to step from is looked up when the delay
            // ends, so a second quick press counts from wherever the first one led.
            after(world.switchMs, [this, right] { stepSpace(right); });
            return;
        }
}

void Engine::stepSpace(bool right)
{
    Display *display = activeDisplay();
    if (!display)
        return;
    qsizetype position = -1;
    for (qsizetype i = 0; i < display->spaces.size(); ++i)
        if (display->spaces[i].id == world.activeSpace)
            position = i;
    // The active space is not on this display, so there is no neighbour to count from.
    if (position < 0)
        return;
    // The row does not wrap: with four spaces, a step right from position 3 gives 4 and is
    // ignored, as is a step left from 0.
    const qsizetype next = position + (right ? 1 : -1);
    if (next < 0 || next >= display->spaces.size())
        return;
    // The index comes from pointer distance, so display must point into world.displays itself and
    // not at a copy.
    setCurrentSpace(int(display - world.displays.data()), display->spaces[next].id);
}

void Engine::mouseEvent(MouseEventType type, QPointF point)
{
    mouse = point;
    if (type == MouseEventType::leftDown || type == MouseEventType::leftUp)
        journal(QStringLiteral("mouse %1 at %2")
                    .arg(type == MouseEventType::leftDown ? QStringLiteral("down")
                                                          : QStringLiteral("up"),
                         pointText(point)));
    if (missionControlShown()) {
        missionControlMouse(type, point);
        return;
    }
    switch (type) {
    case MouseEventType::leftDown: {
        // A new press ends any earlier hold first, so a press on empty ground or on the controls
        // leaves nothing held.
        m_grab.reset();
        const Window *window = windowAt(point);
        if (!window)
            return;
        // The id and both position tests are taken before the window is raised, so nothing after
        // that relies on the pointer.
        const quint32 id = window->id;
        const bool onTitleBar = point.y() < window->bounds.top() + titleBarHeight;
        const bool onControls = window->titleBar == TitleBar::controls ||
                                point.x() < window->bounds.left() + controlsWidth;
        // A click raises the window and activates its app.
        makeFrontmost(windowPid(*window));
        bringToFront(id);
        if (onTitleBar && !onControls)
            m_grab = Grab{id, point, false};
        return;
    }
    case MouseEventType::leftDragged:
        if (m_grab) {
            // The window is looked up by id at each step, since it may have gone since the press.
            Window *window = windowWithID(m_grab->windowID);
            const QPointF delta = point - m_grab->last;
            // Updated even when the window does not follow, so delta is one step only: from (100,
            // 80) to (110, 85) it is (10, 5), and skipped steps never add up to a jump.
            m_grab->last = point;
            if (window && window->followsDrag && !delta.isNull()) {
                window->bounds.translate(delta);
                m_grab->moved = true;
            }
        }
        return;
    case MouseEventType::leftUp:
        m_grab.reset();
        return;
    case MouseEventType::moved:
        return;
    }
}

} // namespace sim
