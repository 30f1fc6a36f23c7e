/*
 * Passes detached starts to the engine inside a session, and answers the shell and process ID
 * queries without opening one.
 */
#include "platform/sim/SimProcesses.h"

#include "platform/sim/Engine.h"

namespace sim {

ProcessStart SimProcesses::startDetached(const ProcessRequest &request)
{
    Engine::Session session(m_engine, "startDetached");
    return m_engine.startProcess(request);
}

CommandShell SimProcesses::commandShell()
{
    return {QStringLiteral("/bin/zsh"), {QStringLiteral("-lc")}};
}

qint32 SimProcesses::currentProcessID()
{
    return m_engine.ownPid();
}

} // namespace sim
