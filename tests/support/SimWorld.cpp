/*
 * Loads simulated Macs, moves their virtual clocks and records the input events posted to them.
 * RecordingPlatform hands out a Recorder in place of the Mac's window server; the Recorder stamps
 * each posted event with the virtual time, stores it and passes the call on. Tests drive time with
 * runFor() or runUntilIdle(), then read the events and compare them, with toString() giving the
 * text for a failed comparison.
 */
#include "support/SimWorld.h"

#include "core/Clock.h"
#include "core/VirtualClock.h"

#include <QMutex>
#include <QMutexLocker>
#include <QTest>

std::unique_ptr<SimulatedMac> simulatedMac(const QByteArray &world)
{
    SimulatedMac::Opening opening = SimulatedMac::fromJson(world);
    if (!opening.mac)
        qFatal("test world does not load: %s", qPrintable(opening.error));
    // Tests move time themselves, so that Macs of one test never advance each other's clocks.
    if (VirtualClock *clock = opening.mac->virtualClock())
        clock->setAutoAdvance(false);
    return std::move(opening.mac);
}

void runFor(SimulatedMac &mac, qint64 ms)
{
    VirtualClock *clock = mac.virtualClock();
    Q_ASSERT(clock);
    bool reached = false;
    // A marker on the clock itself ends the loop. With work due after 40 and 250 ms and ms at 100,
    // time steps to 40, then to the marker at 100, and the later work stays pending. The marker
    // refers to a local variable, so it must have run before this returns.
    clock->callAfter(ms, [&reached] { reached = true; });
    while (!reached && clock->advance()) {
    }
}

void runUntilIdle(SimulatedMac &mac)
{
    VirtualClock *clock = mac.virtualClock();
    Q_ASSERT(clock);
    while (clock->advance()) {
    }
}

char *toString(const PostedEvent &event)
{
    // Indexed by the value of Kind, so the order here must match that enum. A mouse event reads
    // "120 down (10, 20)", a key event "120 key down 7".
    static const char *const kinds[] = {"moved", "down", "dragged", "up", "key down", "key up"};
    const char *kind = kinds[int(event.kind)];
    const QByteArray text = event.kind == PostedEvent::Kind::keyDown || event.kind == PostedEvent::Kind::keyUp
        ? QByteArray::number(event.at) + ' ' + kind + ' ' + QByteArray::number(event.keyCode)
        : QByteArray::number(event.at) + ' ' + kind + " (" + QByteArray::number(event.point.x()) + ", " +
            QByteArray::number(event.point.y()) + ')';
    return QTest::toString(text);
}

// Passes every call on to the Mac's window server, noting the posted events on the way.
class RecordingPlatform::Recorder : public WindowServer {
public:
    Recorder(WindowServer &windowServer, Clock &clock)
        : m_windowServer(windowServer)
        , m_clock(clock)
    {
        // Listeners connect to the Recorder, not to the server behind it, so the signals must be
        // relayed or they would hear nothing.
        connect(&windowServer, &WindowServer::activeSpaceDidChange, this,
                &WindowServer::activeSpaceDidChange);
        connect(&windowServer, &WindowServer::windowsDidChange, this, &WindowServer::windowsDidChange);
    }

    QList<PostedEvent> events() const
    {
        // The copy is made under the lock, so the caller can read it while more events arrive.
        QMutexLocker lock(&m_mutex);
        return m_events;
    }

    quint64 activeSpace() override { return m_windowServer.activeSpace(); }
    QVariant managedDisplaySpaces() override { return m_windowServer.managedDisplaySpaces(); }
    QVariant spacesForWindows(int mask, const QList<quint32> &windowIDs) override
    {
        return m_windowServer.spacesForWindows(mask, windowIDs);
    }
    QVariant windowList(int option, quint32 windowID) override { return m_windowServer.windowList(option, windowID); }
    int windowLevelForKey(int key) override { return m_windowServer.windowLevelForKey(key); }
    std::optional<QPointF> mouseLocation() override { return m_windowServer.mouseLocation(); }

    void postKeyEvent(quint16 keyCode, bool keyDown, quint64 flags) override
    {
        // Noted before it is passed on, so the event keeps its place ahead of anything that
        // passing it on sets off. The flags are not recorded.
        note({m_clock.now(), keyDown ? PostedEvent::Kind::keyDown : PostedEvent::Kind::keyUp, {}, keyCode});
        m_windowServer.postKeyEvent(keyCode, keyDown, flags);
    }
    void postMouseEvent(MouseEventType type, QPointF point) override
    {
        note({m_clock.now(), mouseKind(type), point, 0});
        m_windowServer.postMouseEvent(type, point);
    }

private:
    static PostedEvent::Kind mouseKind(MouseEventType type)
    {
        switch (type) {
        case MouseEventType::leftDown:
            return PostedEvent::Kind::mouseDown;
        case MouseEventType::leftUp:
            return PostedEvent::Kind::mouseUp;
        case MouseEventType::leftDragged:
            return PostedEvent::Kind::mouseDragged;
        case MouseEventType::moved:
            break;
        }
        return PostedEvent::Kind::mouseMoved;
    }
    void note(const PostedEvent &event)
    {
        QMutexLocker lock(&m_mutex);
        m_events.append(event);
    }

    WindowServer &m_windowServer;
    Clock &m_clock;
    mutable QMutex m_mutex;
    QList<PostedEvent> m_events;
};

// The Recorder keeps references to the Mac's window server and clock, so the Mac must outlive this
// platform.
RecordingPlatform::RecordingPlatform(SimulatedMac &mac)
    : ForwardingPlatform(mac)
    , m_recorder(std::make_unique<Recorder>(mac.windowServer(), mac.clock()))
{
}

// Defined here because the header only declares Recorder, and unique_ptr needs the whole type to
// delete it.
RecordingPlatform::~RecordingPlatform() = default;

QList<PostedEvent> RecordingPlatform::events() const
{
    return m_recorder->events();
}

WindowServer &RecordingPlatform::windowServer()
{
    return *m_recorder;
}
