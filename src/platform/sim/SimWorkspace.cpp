/*
 * Answers questions about installed and running applications from the world, and routes requests
 * to open things to the engine. Each method opens a session before using engine state. Lookups
 * that find nothing give nullopt, while displayName() and iconNames() fall back to an answer
 * derived from the path. The OpenConfiguration arguments have no influence here.
 */
#include "platform/sim/SimWorkspace.h"

#include "core/Paths.h"
#include "platform/sim/Engine.h"
#include "platform/sim/WorldRules.h"

#include <QFileInfo>

#include <algorithm>

namespace sim {

using Session = Engine::Session;

SimWorkspace::SimWorkspace(Engine &engine)
    : m_engine(engine)
{
}

std::optional<QString> SimWorkspace::applicationPath(const QString &bundleID)
{
    Session session(m_engine, "applicationPath");
    if (const App *app = findApp(m_engine.world, bundleID))
        return app->path;
    return std::nullopt;
}

std::optional<QString> SimWorkspace::applicationToOpen(const QUrl &url)
{
    Session session(m_engine, "applicationToOpen");
    if (const App *app = m_engine.defaultApp(url))
        return app->path;
    return std::nullopt;
}

std::optional<QString> SimWorkspace::bundleIdentifier(const QString &appPath)
{
    Session session(m_engine, "bundleIdentifier");
    if (const App *app = m_engine.appAtPath(appPath))
        return app->bundleID;
    return std::nullopt;
}

QString SimWorkspace::displayName(const QString &path)
{
    Session session(m_engine, "displayName");
    if (const App *app = m_engine.appAtPath(path))
        return app->name;
    // For a path that is not a known app the file name serves, less a trailing ".app":
    // "/tmp/Notes.app" gives "Notes" and "/tmp/a.txt" stays "a.txt". The four characters chopped
    // are the length of that suffix, which is matched with case.
    const QString name = QFileInfo(path).fileName();
    return name.endsWith(QStringLiteral(".app")) ? name.chopped(4) : name;
}

QStringList SimWorkspace::iconNames(const QString &path)
{
    Session session(m_engine, "icon");
    // Known apps are tested before folders, since an app's bundle path may also be a folder and
    // would otherwise get the folder icon.
    return {m_engine.appAtPath(path) ? QStringLiteral("application-x-executable")
            : Paths::isFolder(path)  ? QStringLiteral("folder")
                                     : QStringLiteral("text-x-generic")};
}

QList<InstalledApplication> SimWorkspace::installedApplications()
{
    Session session(m_engine, "installedApplications");
    QList<InstalledApplication> apps;
    // as_const keeps the loop from detaching the implicitly shared list.
    for (const App &app : std::as_const(m_engine.world.apps))
        apps.append({app.bundleID, app.name, app.path});
    // Sorts the copies, so the world's own order is unchanged. Names that compare equal keep the
    // order they have in the world.
    std::stable_sort(apps.begin(), apps.end(), [](const auto &a, const auto &b) {
        return a.name.localeAwareCompare(b.name) < 0;
    });
    return apps;
}

void SimWorkspace::openURLs(const QList<QUrl> &urls, const QString &appPath, const OpenConfiguration &)
{
    Session session(m_engine, "openURLs");
    // An empty path means that no particular app was asked for, which the engine is told with
    // nullopt, just as openURL() does.
    m_engine.openURLs(urls, appPath.isEmpty() ? std::nullopt : std::optional(appPath));
}

void SimWorkspace::openURL(const QUrl &url, const OpenConfiguration &)
{
    Session session(m_engine, "openURL");
    m_engine.openURLs({url}, std::nullopt);
}

void SimWorkspace::openApplication(const QString &appPath, const OpenConfiguration &)
{
    Session session(m_engine, "openApplication");
    m_engine.openApplication(appPath);
}

void SimWorkspace::revealFile(const QString &path)
{
    Session session(m_engine, "revealFile");
    // Revealing only leaves a journal line; the path is not checked for existence.
    m_engine.journal(QStringLiteral("reveal %1").arg(path));
}

QList<RunningApplication> SimWorkspace::runningApplications()
{
    Session session(m_engine, "runningApplications");
    return m_engine.runningApplications();
}

std::optional<RunningApplication> SimWorkspace::runningApplication(qint32 pid)
{
    Session session(m_engine, "runningApplication");
    return m_engine.runningApplication(pid);
}

std::optional<RunningApplication> SimWorkspace::frontmostApplication()
{
    Session session(m_engine, "frontmostApplication");
    // Two lookups are needed, and either may come back empty: there may be no frontmost pid, or no
    // running application for it.
    if (auto pid = m_engine.frontmostPid())
        return m_engine.runningApplication(*pid);
    return std::nullopt;
}

} // namespace sim
