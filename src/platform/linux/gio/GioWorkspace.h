#pragma once

#include "platform/Workspace.h"
#include "platform/linux/ProcessTable.h"

class Processes;

// Apps and opening things on a Linux desktop, through GIO's desktop entries. An app's id is its
// desktop entry's id and its location the .desktop file; a program without an entry counts as
// an app too, its id the program's name and its location the executable.
class GioWorkspace : public Workspace {
public:
    explicit GioWorkspace(Processes &processes);

    std::optional<QString> applicationPath(const QString &bundleID) override;
    std::optional<QString> applicationToOpen(const QUrl &url) override;
    std::optional<QString> bundleIdentifier(const QString &appPath) override;
    QString displayName(const QString &path) override;
    QStringList iconNames(const QString &path) override;
    QList<InstalledApplication> installedApplications() override;

    // A terminal given one folder starts in that folder.
    void openURLs(const QList<QUrl> &urls, const QString &appPath,
                  const OpenConfiguration &configuration) override;
    void openURL(const QUrl &url, const OpenConfiguration &configuration) override;
    void openApplication(const QString &appPath, const OpenConfiguration &configuration) override;
    // Asks the file manager over D-Bus; opens the enclosing folder when none answers.
    void revealFile(const QString &path) override;

    // Processes whose program has a desktop entry.
    QList<RunningApplication> runningApplications() override;
    std::optional<RunningApplication> runningApplication(qint32 pid) override;
    // None: which window is active is the desktop system's to tell.
    std::optional<RunningApplication> frontmostApplication() override;

private:
    Processes &m_processes;
    ProcessTable m_processTable;
};
