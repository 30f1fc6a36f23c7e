#pragma once

#include "platform/SystemServices.h"

namespace sim {

class Engine;

// Lines are kept for tests and also go to the host's system log.
class SimSystemLog : public SystemLog {
public:
    explicit SimSystemLog(Engine &engine) : m_engine(engine) {}
    void write(const QString &line) override;

private:
    Engine &m_engine;
};

// The host's own folders: documents in a world refer to real paths.
class SimFolders : public Folders {
public:
    QString home() override;
    QString temporary() override;
    QString applicationSupport() override;
};

class SimLoginItem : public LoginItem {
public:
    explicit SimLoginItem(Engine &engine) : m_engine(engine) {}
    bool isEnabled() override;
    QString setEnabled(bool enabled) override;

private:
    Engine &m_engine;
};

} // namespace sim
