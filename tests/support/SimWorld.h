#pragma once

#include "platform/sim/SimulatedMac.h"

#include <QByteArray>
#include <QList>
#include <QPointF>

#include <memory>

// Helpers for tests that run against a simulated Mac on its virtual clock.

// A Mac from world JSON text, on a virtual clock that moves only when the test moves it; a
// world that does not load stops the test program, since it is a fault of the test itself.
std::unique_ptr<SimulatedMac> simulatedMac(const QByteArray &world);

// Lets the Mac's virtual time run on by ms milliseconds, doing everything due until then.
void runFor(SimulatedMac &mac, qint64 ms);
// Runs the Mac's virtual clock until nothing is pending.
void runUntilIdle(SimulatedMac &mac);

// One synthetic input event and the clock's time when it was posted. Mouse events carry a
// point, key events a key code (and down for the key's press).
struct PostedEvent {
    enum class Kind { mouseMoved, mouseDown, mouseDragged, mouseUp, keyDown, keyUp };
    qint64 at = 0;
    Kind kind = Kind::mouseMoved;
    QPointF point;
    quint16 keyCode = 0;

    // Points compare the way QPointF does, with room for rounding.
    friend bool operator==(const PostedEvent &, const PostedEvent &) = default;
};
char *toString(const PostedEvent &event);

// A simulated Mac behind a platform of a test's own, which replaces the services it fakes
// and passes every other call on.
class ForwardingPlatform : public MacPlatform {
public:
    explicit ForwardingPlatform(SimulatedMac &mac) : m_mac(mac) {}

    Clock &clock() override { return m_mac.clock(); }
    Accessibility &accessibility() override { return m_mac.accessibility(); }
    WindowServer &windowServer() override { return m_mac.windowServer(); }
    Preferences &preferences() override { return m_mac.preferences(); }
    Workspace &workspace() override { return m_mac.workspace(); }
    Processes &processes() override { return m_mac.processes(); }
    SystemLog &systemLog() override { return m_mac.systemLog(); }
    Folders &folders() override { return m_mac.folders(); }
    LoginItem &loginItem() override { return m_mac.loginItem(); }
    ProgramInstaller &programInstaller() override { return m_mac.programInstaller(); }
    ProgramFiles &programFiles() override { return m_mac.programFiles(); }

protected:
    SimulatedMac &m_mac;
};

// A simulated Mac seen through a platform that notes every synthetic input event posted
// through it, so a test can check a gesture's exact events and pauses.
class RecordingPlatform : public ForwardingPlatform {
public:
    explicit RecordingPlatform(SimulatedMac &mac);
    ~RecordingPlatform() override;

    // The events posted so far, oldest first.
    QList<PostedEvent> events() const;

    WindowServer &windowServer() override;

private:
    class Recorder;
    std::unique_ptr<Recorder> m_recorder;
};
