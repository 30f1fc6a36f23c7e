/*
 * Plays the program's own bundle and the installed apps out of the world, and journals changes to
 * them. An empty string returned from moveToTrash() or copy() means success.
 */
#include "platform/sim/SimProgramFiles.h"

#include "platform/sim/Engine.h"

#include <QDir>

#include <algorithm>

namespace sim {

using Session = Engine::Session;

std::optional<QString> SimProgramFiles::applicationsFolder()
{
    return QStringLiteral("/Applications");
}

std::optional<QString> SimProgramFiles::owningPackage()
{
    Session session(m_engine, nullptr);
    return m_engine.world.program.package;
}

QString SimProgramFiles::location()
{
    Session session(m_engine, nullptr);
    return m_engine.world.program.path;
}

bool SimProgramFiles::exists(const QString &path)
{
    Session session(m_engine, nullptr);
    const World &world = m_engine.world;
    return path == world.program.path ||
           std::any_of(world.apps.begin(), world.apps.end(), [&](const App &app) { return app.path == path; });
}

QString SimProgramFiles::moveToTrash(const QString &path)
{
    Session session(m_engine, nullptr);
    m_engine.journal(QStringLiteral("trash %1").arg(path));
    // A path that matches no app is still journalled and reported as success. Indexing comes after
    // the removal so that it sees the shortened list.
    m_engine.world.apps.removeIf([&](const App &app) { return app.path == path; });
    m_engine.indexApps();
    return {};
}

QString SimProgramFiles::copy(const QString &from, const QString &to)
{
    Session session(m_engine, nullptr);
    Program &program = m_engine.world.program;
    // A configured error ends the call before the journal or the path changes.
    if (program.copyError)
        return *program.copyError;
    m_engine.journal(QStringLiteral("copy %1 %2").arg(from, to));
    // Cleaning makes "/A/X.app/" and "/A/X.app" compare equal. Copying the program itself moves
    // its location to the target.
    if (QDir::cleanPath(from) == QDir::cleanPath(program.path))
        program.path = to;
    return {};
}

} // namespace sim
