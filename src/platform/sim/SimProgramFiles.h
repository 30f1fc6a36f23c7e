#pragma once

#include "platform/ProgramFiles.h"

namespace sim {

class Engine;

// The program's bundle in the world: its path, and installed apps as the other files that
// exist. Trashing and copying are recorded and change the world, never the host's files.
class SimProgramFiles : public ProgramFiles {
public:
    explicit SimProgramFiles(Engine &engine) : m_engine(engine) {}

    QString location() override;
    std::optional<QString> applicationsFolder() override;
    std::optional<QString> owningPackage() override;
    bool exists(const QString &path) override;
    QString moveToTrash(const QString &path) override;
    QString copy(const QString &from, const QString &to) override;

private:
    Engine &m_engine;
};

} // namespace sim
