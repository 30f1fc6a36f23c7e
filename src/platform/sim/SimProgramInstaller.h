#pragma once

#include "platform/ProgramInstaller.h"

namespace sim {

class Engine;

// Nothing on the host is replaced: the journal records the install, and the relaunch is a
// command like any other.
class SimProgramInstaller : public ProgramInstaller {
public:
    explicit SimProgramInstaller(Engine &engine) : m_engine(engine) {}

    QString systemVersion() override;
    Installation install(const QString &file, const QString &version) override;
    ProcessStart relaunch() override;

private:
    Engine &m_engine;
};

} // namespace sim
