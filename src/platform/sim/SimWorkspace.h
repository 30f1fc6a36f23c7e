/*
 * Implements the Workspace interface on the simulation engine: application lookup, opening,
 * revealing and the list of running applications. Results are returned by value, so a caller's
 * list does not follow later changes in the world and has to be fetched again.
 */
#pragma once

#include "platform/Workspace.h"

namespace sim {

class Engine;

class SimWorkspace : public Workspace {
public:
    explicit SimWorkspace(Engine &engine);

    std::optional<QString> applicationPath(const QString &bundleID) override;
    std::optional<QString> applicationToOpen(const QUrl &url) override;
    // Gives nullopt for a path that is not an app of the world.
    std::optional<QString> bundleIdentifier(const QString &appPath) override;
    QString displayName(const QString &path) override;
    QStringList iconNames(const QString &path) override;
    QList<InstalledApplication> installedApplications() override;
    void openURLs(const QList<QUrl> &urls, const QString &appPath,
                  const OpenConfiguration &configuration) override;
    void openURL(const QUrl &url, const OpenConfiguration &configuration) override;
    void openApplication(const QString &appPath, const OpenConfiguration &configuration) override;
    void revealFile(const QString &path) override;
    QList<RunningApplication> runningApplications() override;
    std::optional<RunningApplication> runningApplication(qint32 pid) override;
    std::optional<RunningApplication> frontmostApplication() override;

private:
    // Not owned, and used by each method, so it must outlive this object.
    Engine &m_engine;
};

} // namespace sim
