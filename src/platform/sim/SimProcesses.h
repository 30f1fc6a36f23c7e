#pragma once

#include "platform/Processes.h"

namespace sim {

class Engine;

// Commands are not run on the host: they are journalled and the world's command rules apply.
class SimProcesses : public Processes {
public:
    explicit SimProcesses(Engine &engine) : m_engine(engine) {}

    ProcessStart startDetached(const ProcessRequest &request) override;
    CommandShell commandShell() override;
    qint32 currentProcessID() override;

private:
    Engine &m_engine;
};

} // namespace sim
