#pragma once

#include "platform/ProgramInstaller.h"

// Replaces the program's executable file on this machine: the new version is written beside
// it and renamed over it, and the old one is kept beside it until the new one has started.
class ExecutableInstaller : public ProgramInstaller {
public:
    ExecutableInstaller(Processes &processes, QString executable);

    QString systemVersion() override;
    Installation install(const QString &file, const QString &version) override;
    // Once the new version has started the kept old one is deleted; should it not start, the
    // old one is put back.
    ProcessStart relaunch() override;

    // Where the old version waits while the new one starts.
    QString backupPath() const;

private:
    Processes &m_processes;
    QString m_executable;
    bool m_keepsBackup = false;
};
