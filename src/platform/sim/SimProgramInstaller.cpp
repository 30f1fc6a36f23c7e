/*
 * Simulates an update: install() journals the version and file and reports success without looking
 * at the file, and relaunch() starts the program's own path through the engine, under the same
 * session name as SimProcesses::startDetached().
 */
#include "platform/sim/SimProgramInstaller.h"

#include "core/ProgramFile.h"
#include "platform/sim/Engine.h"

namespace sim {

// The oldest system the product runs on.
QString SimProgramInstaller::systemVersion()
{
    return QStringLiteral("14.0");
}

Installation SimProgramInstaller::install(const QString &file, const QString &version)
{
    Engine::Session session(m_engine, nullptr);
    m_engine.journal(QStringLiteral("install %1 from %2").arg(version, file));
    return {Installation::Outcome::installed, {}};
}

ProcessStart SimProgramInstaller::relaunch()
{
    Engine::Session session(m_engine, "startDetached");
    return m_engine.startProcess({ProgramFile::path(), {}, {}, true});
}

} // namespace sim
