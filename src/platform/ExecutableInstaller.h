#pragma once

#include "platform/ProgramInstaller.h"

#include <QList>

// Replaces the program's files on this machine: the command, the app's program and the
// command's session module, which a release carries together as a tar archive under their file
// names, so that they are always of one version. Each new file is written beside the old one and renamed over it; the
// old ones are kept beside them until the new version has started.
class ExecutableInstaller : public ProgramInstaller {
public:
    struct InstalledFile {
        // Its name in a release's archive.
        QString name;
        QString path;
    };
    // programs: the command first, which a relaunch starts.
    ExecutableInstaller(Processes &processes, QList<InstalledFile> programs);

    QString systemVersion() override;
    Installation install(const QString &file, const QString &version) override;
    // Once the new version has started the kept old files are deleted; should it not start,
    // the old ones are put back.
    ProcessStart relaunch() override;

    // Where the old version of a program file waits while the new one starts.
    static QString backupPath(const QString &program) { return program + QStringLiteral(".previous"); }

private:
    // Renames the kept old files back over the new ones.
    void restoreBackups(qsizetype count);

    Processes &m_processes;
    QList<InstalledFile> m_programs;
    bool m_keepsBackups = false;
};
