#pragma once

#include "platform/mac/MacPlatform.h"

#include <QByteArray>
#include <QMap>
#include <QStringList>

#include <memory>

class VirtualClock;

// Which clock the simulated Mac runs on: the world's "clock" key, or always real time
// (the menu-bar app).
enum class SimClockMode { asWorldSays, real };

// A Mac in miniature, in memory: everything the product reads and drives through the
// platform seam behaves here as it does on macOS. Its whole state is a world (JSON).
class SimulatedMac : public MacPlatform {
public:
    struct Opening {
        std::unique_ptr<SimulatedMac> mac;
        // Why the world could not be loaded.
        QString error;
    };

    // From a world's JSON text.
    static Opening fromJson(const QByteArray &world, SimClockMode mode = SimClockMode::asWorldSays);
    // From a world file, which is written back by finishRun(). A file that does not exist is
    // first created from the sample world.
    static Opening fromFile(const QString &path, SimClockMode mode = SimClockMode::asWorldSays);
    // TOVALI_SIM_WORLD, else tovali/sim-world.json in the state folder; empty when the
    // environment names no usable path.
    static QString defaultWorldPath();
    // The built-in sample world.
    static QByteArray sampleWorld();

    ~SimulatedMac() override;

    Clock &clock() override;
    Accessibility &accessibility() override;
    WindowServer &windowServer() override;
    Preferences &preferences() override;
    Workspace &workspace() override;
    Processes &processes() override;
    SystemLog &systemLog() override;
    Folders &folders() override;
    LoginItem &loginItem() override;
    ProgramInstaller &programInstaller() override;
    ProgramFiles &programFiles() override;
    // Makes a world read from a file live, for as long as the Mac runs (on the main thread, in
    // real time): a moment after each change the Mac makes, the world is written back to the
    // file, atomically; and what another process writes to the file becomes the Mac's world,
    // as if it had happened here. Does nothing for a world given as text.
    void goLive();
    // Writes the world back to its file, atomically, when it changed.
    QString finishRun() override;

    // The current world, as a world file holds it.
    QByteArray worldJson() const;
    QStringList journal() const;
    // Null when the world runs in real time.
    VirtualClock *virtualClock();
    // Accessibility and window-server calls answered so far, per kind (the call's name:
    // "copyAttribute", "windowID", "elementFromRemoteToken", "elementAtPosition",
    // "windowList", "spacesForWindows", ...).
    QMap<QString, int> callCounts() const;
    void resetCallCounts();
    // The lines written to the system log so far.
    QStringList systemLogLines() const;

private:
    // Whether anything of the world is other than it was when it was read.
    bool changedSinceLoading() const;
    struct Parts;
    explicit SimulatedMac(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> m;
};
