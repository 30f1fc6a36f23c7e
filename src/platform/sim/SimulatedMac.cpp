/*
 * Assembles a simulated Mac from a world and manages that world's life from loading to saving. A
 * world is parsed, given a real or virtual clock and moved into an engine, which the platform
 * objects in Parts share. fromFile() also remembers the path, which goLive() and finishRun()
 * depend on. The world as loaded is kept beside the engine's current one, so that saving can tell
 * what the run changed. The inspection methods at the end read engine state for callers outside
 * the platform interfaces.
 */
#include "platform/sim/SimulatedMac.h"

#include "core/Paths.h"
#include "core/RealClock.h"
#include "core/VirtualClock.h"
#include "platform/sim/AtomicWrite.h"
#include "platform/sim/Engine.h"
#include "platform/sim/LiveWorldFile.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimPreferences.h"
#include "platform/sim/SimProcesses.h"
#include "platform/sim/SimProgramFiles.h"
#include "platform/sim/SimProgramInstaller.h"
#include "platform/sim/SimSystemServices.h"
#include "platform/sim/SimWindowServer.h"
#include "platform/sim/SimWorkspace.h"
#include "platform/sim/WorldJson.h"
#include "platform/sim/WorldMerge.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using sim::Engine;
using sim::writeAtomically;

// Member order matters. loaded comes before engine, so it copies the world before the engine's
// initialiser moves from it. engine comes before the platform objects that take a reference to it,
// and is destroyed after them. live comes last, so it goes first.
struct SimulatedMac::Parts {
    explicit Parts(sim::World world, std::unique_ptr<Clock> clock, VirtualClock *virtualClock)
        : loaded(world)
        , engine(std::move(world), std::move(clock), virtualClock)
    {
    }

    // The world as it was read, so that a run that changed nothing leaves the file alone.
    const sim::World loaded;
    Engine engine;
    sim::SimAccessibility accessibility{engine};
    sim::SimWindowServer windowServer{engine};
    sim::SimPreferences preferences{engine};
    sim::SimWorkspace workspace{engine};
    sim::SimProcesses processes{engine};
    sim::SimSystemLog systemLog{engine};
    sim::SimFolders folders;
    sim::SimLoginItem loginItem{engine};
    sim::SimProgramInstaller programInstaller{engine};
    sim::SimProgramFiles programFiles{engine};
    // The file finishRun() writes back to; empty for a world given as text.
    QString path;
    // Once the world is live.
    std::unique_ptr<sim::LiveWorldFile> live;
};

SimulatedMac::SimulatedMac(std::unique_ptr<Parts> parts)
    : m(std::move(parts))
{
}

// Defined here because unique_ptr needs the complete Parts type to delete it.
SimulatedMac::~SimulatedMac() = default;

SimulatedMac::Opening SimulatedMac::fromJson(const QByteArray &world, SimClockMode mode)
{
    sim::WorldReading reading = sim::readWorld(world);
    if (!reading.world)
        return {nullptr, reading.error};
    // Read now, because the world is moved into Parts further down.
    const qint64 now = reading.world->now;
    std::unique_ptr<Clock> clock;
    VirtualClock *virtualClock = nullptr;
    // Either side can ask for real time: the caller's mode or the world itself. Only when neither
    // does is the clock virtual.
    if (mode == SimClockMode::real || reading.world->realClock) {
        clock = std::make_unique<RealClock>(now);
    } else {
        auto owned = std::make_unique<VirtualClock>(now);
        // The plain pointer is taken before ownership moves to clock. The engine receives both:
        // the owner, and this view, which stays null in real time.
        virtualClock = owned.get();
        clock = std::move(owned);
    }
    auto parts = std::make_unique<Parts>(std::move(*reading.world), std::move(clock), virtualClock);
    // The constructor is private, so make_unique could not call it.
    return {std::unique_ptr<SimulatedMac>(new SimulatedMac(std::move(parts))), {}};
}

SimulatedMac::Opening SimulatedMac::fromFile(const QString &path, SimClockMode mode)
{
    // A missing file is created first and then read back like an existing one, so both cases share
    // the parsing below. The folder must exist before the file can be written.
    if (!QFileInfo::exists(path)) {
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return {nullptr, QStringLiteral("cannot create its folder")};
        if (QString error = writeAtomically(path, sampleWorld()); !error.isEmpty())
            return {nullptr, QStringLiteral("cannot create it: ") + error};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {nullptr, QStringLiteral("cannot read it: ") + file.errorString()};
    Opening opening = fromJson(file.readAll(), mode);
    // mac is null when the text could not be read as a world; the opening then passes on the
    // parser's error.
    if (opening.mac)
        opening.mac->m->path = path;
    return opening;
}

QString SimulatedMac::defaultWorldPath()
{
    const auto chosen = Paths::fromEnvironment("TOVALI_SIM_WORLD");
    // Unset gives an empty path, a non-empty value is used as it is, and a variable set to nothing
    // selects the default in the state folder.
    if (!chosen)
        return {};
    if (!chosen->isEmpty())
        return *chosen;
    const QString state = Paths::stateFolder();
    return state.isEmpty() ? QString() : state + QStringLiteral("/tovali/sim-world.json");
}

// These accessors return references into Parts, valid only as long as this SimulatedMac exists.
Clock &SimulatedMac::clock() { return m->engine.clock(); }
Accessibility &SimulatedMac::accessibility() { return m->accessibility; }
WindowServer &SimulatedMac::windowServer() { return m->windowServer; }
Preferences &SimulatedMac::preferences() { return m->preferences; }
Workspace &SimulatedMac::workspace() { return m->workspace; }
Processes &SimulatedMac::processes() { return m->processes; }
SystemLog &SimulatedMac::systemLog() { return m->systemLog; }
Folders &SimulatedMac::folders() { return m->folders; }
LoginItem &SimulatedMac::loginItem() { return m->loginItem; }
ProgramInstaller &SimulatedMac::programInstaller() { return m->programInstaller; }
ProgramFiles &SimulatedMac::programFiles() { return m->programFiles; }

void SimulatedMac::goLive()
{
    // A second call does nothing, so there is one LiveWorldFile per Mac. It gets the loaded world
    // along with the engine and path.
    if (!m->path.isEmpty() && !m->live)
        m->live = std::make_unique<sim::LiveWorldFile>(m->engine, m->path, m->loaded);
}

QString SimulatedMac::finishRun()
{
    // Without a path there is nothing to write, which counts as success. With one, a live world is
    // left to LiveWorldFile, and any other is written only if it changed.
    if (m->path.isEmpty())
        return {};
    // Another process may have written the file meanwhile (the app, live on it): the run's
    // changes go on top of what it wrote.
    const QString error = m->live               ? m->live->writeBack()
                          : changedSinceLoading() ? sim::writeRunBack(m->path, m->loaded, m->engine.worldAsOfNow())
                                                  : QString();
    if (!error.isEmpty())
        return QStringLiteral("cannot write the world to %1: %2").arg(m->path, error);
    return {};
}

bool SimulatedMac::changedSinceLoading() const
{
    // Passing time alone counts as a change: a world loaded at 1000 whose clock now says 1500 is
    // written back even if all else is equal.
    Engine::Session session(m->engine, nullptr);
    // The engine's world keeps the time it was read at; the clock has the time now.
    return m->engine.clock().now() != m->loaded.now || !(m->engine.world == m->loaded);
}

QByteArray SimulatedMac::worldJson() const
{
    // Uses worldAsOfNow() because the engine's stored world still has the time at which it was
    // read.
    return sim::writeWorld(m->engine.worldAsOfNow());
}

QStringList SimulatedMac::journal() const
{
    // The session stays open until the returned copy has been made.
    Engine::Session session(m->engine, nullptr);
    return m->engine.world.journal;
}

VirtualClock *SimulatedMac::virtualClock()
{
    return m->engine.virtualClock();
}

QMap<QString, int> SimulatedMac::callCounts() const
{
    Engine::Session session(m->engine, nullptr);
    return m->engine.callCounts;
}

void SimulatedMac::resetCallCounts()
{
    Engine::Session session(m->engine, nullptr);
    m->engine.callCounts.clear();
}

QStringList SimulatedMac::systemLogLines() const
{
    Engine::Session session(m->engine, nullptr);
    // These lines come from SimSystemLog::write(); resetCallCounts() does not clear them.
    return m->engine.systemLog;
}
