/*
 * Provides the system log, standard folders and login item. The log and login item work on engine
 * state within a session, while the folders come from the host and need no engine.
 */
#include "platform/sim/SimSystemServices.h"

#include "core/Paths.h"
#include "platform/sim/Engine.h"

#include <QDir>

#include <syslog.h>

namespace sim {

using Session = Engine::Session;

void SimSystemLog::write(const QString &line)
{
    {
        // The inner block ends the session before the host's syslog() is called.
        Session session(m_engine, "systemLog");
        m_engine.systemLog.append(line);
    }
    syslog(LOG_NOTICE, "%s", line.toUtf8().constData());
}

QString SimFolders::home()
{
    return QDir::homePath();
}

QString SimFolders::temporary()
{
    // An unset and an empty TMPDIR both lead to /tmp.
    const QString tmpdir = Paths::fromEnvironment("TMPDIR").value_or(QString());
    return tmpdir.isEmpty() ? QStringLiteral("/tmp") : tmpdir;
}

QString SimFolders::applicationSupport()
{
    return home() + QStringLiteral("/Library/Application Support");
}

bool SimLoginItem::isEnabled()
{
    Session session(m_engine, nullptr);
    return m_engine.world.program.loginItem;
}

QString SimLoginItem::setEnabled(bool enabled)
{
    Session session(m_engine, nullptr);
    Program &program = m_engine.world.program;
    // A configured error leaves the setting and the journal untouched.
    if (program.loginItemError)
        return *program.loginItemError;
    program.loginItem = enabled;
    m_engine.journal(enabled ? QStringLiteral("login on") : QStringLiteral("login off"));
    return {};
}

} // namespace sim
