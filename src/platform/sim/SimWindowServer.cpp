/*
 * Answers window-server queries by turning the engine's windows, displays and spaces into QVariant
 * lists and maps, and feeds synthetic input to the engine. Queries that depend on the world run
 * inside a session. In the other direction, callbacks installed by the constructor turn engine
 * changes into this object's signals.
 */
#include "platform/sim/SimWindowServer.h"

#include "platform/sim/Engine.h"
#include "platform/sim/WorldRules.h"

namespace sim {

using Session = Engine::Session;

namespace {

// Integers travel as qint64, coordinates as double, as the window server's numbers would.
QVariant integer(qint64 number)
{
    return QVariant::fromValue(number);
}

// Called with a session already open. The owner is looked up by the pid the engine gives for the
// window, not read from the window itself.
QVariantMap windowEntry(const Engine &engine, const Window &window)
{
    const qint32 pid = engine.windowPid(window);
    QVariantMap entry{
        {WindowKey::layer, integer(window.layer)},
        {WindowKey::ownerPID, integer(pid)},
        {WindowKey::number, integer(window.id)},
        {WindowKey::bounds, QVariantMap{{WindowKey::x, window.bounds.x()},
                                        {WindowKey::y, window.bounds.y()},
                                        {WindowKey::width, window.bounds.width()},
                                        {WindowKey::height, window.bounds.height()}}}};
    // An absent name leaves the key out instead of storing an empty string, so readers must allow
    // for a missing key. The owner's name below follows the same rule.
    if (window.name)
        entry.insert(WindowKey::name, *window.name);
    if (const Process *owner = findProcess(engine.world, pid); owner && owner->name)
        entry.insert(WindowKey::ownerName, *owner->name);
    return entry;
}

} // namespace

SimWindowServer::SimWindowServer(Engine &engine)
    : m_engine(engine)
{
    // Both callbacks capture this, so they are valid only while this object lives. Assigning them
    // replaces earlier ones, so a second SimWindowServer on the same engine would take over the
    // notifications.
    m_engine.onActiveSpaceChanged = [this] { emit activeSpaceDidChange(); };
    m_engine.onWindowsChanged = [this] { emit windowsDidChange(); };
}

quint64 SimWindowServer::activeSpace()
{
    Session session(m_engine, "activeSpace");
    return m_engine.world.activeSpace;
}

QVariant SimWindowServer::managedDisplaySpaces()
{
    Session session(m_engine, "managedDisplaySpaces");
    // When the world supplies a raw value it is returned as it stands, and the displays below are
    // ignored.
    if (m_engine.world.rawDisplaySpaces)
        return *m_engine.world.rawDisplaySpaces;
    QVariantList displays;
    for (const Display &display : m_engine.world.displays) {
        QVariantList spaces;
        for (const Space &space : display.spaces)
            spaces.append(QVariantMap{{DisplayKey::managedSpaceID, integer(qint64(space.id))},
                                      {DisplayKey::type, integer(space.type)},
                                      {DisplayKey::uuid, space.uuid}});
        // The current space is a map holding just its ID, whereas the entries under spaces also
        // carry type and uuid.
        displays.append(QVariantMap{
            {DisplayKey::displayIdentifier, display.id},
            {DisplayKey::spaces, spaces},
            {DisplayKey::currentSpace,
             QVariantMap{{DisplayKey::managedSpaceID, integer(qint64(display.current))}}}});
    }
    return displays;
}

QVariant SimWindowServer::spacesForWindows(int, const QList<quint32> &windowIDs)
{
    Session session(m_engine, "spacesForWindows");
    // Collects the union of the windows' spaces in first-seen order: windows on {1, 2} and {2, 3}
    // give 1, 2, 3. Unknown window IDs are skipped, and the mask has no effect on the result.
    QVariantList spaces;
    for (quint32 id : windowIDs)
        if (const Window *window = m_engine.windowWithID(id))
            for (quint64 space : window->spaces)
                if (!spaces.contains(integer(qint64(space))))
                    spaces.append(integer(qint64(space)));
    return spaces;
}

QVariant SimWindowServer::windowList(int option, quint32 windowID)
{
    Session session(m_engine, "windowList");
    QVariantList list;
    // Only this bit of option is looked at. With it set the list has at most one entry, and is
    // empty for an unknown ID; without it windowID is ignored and the world's windows are listed
    // in their stored order.
    if (option & WindowListOption::includingWindow) {
        if (const Window *window = m_engine.windowWithID(windowID))
            list.append(windowEntry(m_engine, *window));
        return list;
    }
    for (const Window &window : m_engine.world.windows)
        list.append(windowEntry(m_engine, window));
    return list;
}

int SimWindowServer::windowLevelForKey(int key)
{
    // A fixed answer that needs no session, because it uses no engine state.
    return key == assistiveTechHighLevelKey ? 1500 : 0;
}

std::optional<QPointF> SimWindowServer::mouseLocation()
{
    Session session(m_engine, "mouseLocation");
    return m_engine.mouse;
}

// Synthetic events of a program without the Accessibility permission are dropped.
void SimWindowServer::postKeyEvent(quint16 keyCode, bool keyDown, quint64 flags)
{
    Session session(m_engine, "postKeyEvent");
    if (m_engine.world.accessibilityTrusted)
        m_engine.keyEvent(keyCode, keyDown, flags);
}

void SimWindowServer::postMouseEvent(MouseEventType type, QPointF point)
{
    Session session(m_engine, "postMouseEvent");
    // The method returns nothing, so a caller cannot tell a dropped event from a delivered one.
    if (m_engine.world.accessibilityTrusted)
        m_engine.mouseEvent(type, point);
}

} // namespace sim
