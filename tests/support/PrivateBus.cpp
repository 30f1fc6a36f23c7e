/*
 * Runs dbus-daemon as a direct child, kept from forking so that it can be stopped, and reads its
 * printed address.
 */
#include "support/PrivateBus.h"

#include "support/ChildProcess.h"

PrivateBus::PrivateBus(const QStringList &configuration, const QProcessEnvironment &environment)
{
    m_daemon.setProcessEnvironment(environment);
    m_daemon.start(QStringLiteral("dbus-daemon"), configuration + QStringList{"--nofork", "--print-address"});
    m_address = ChildProcess::firstLine(m_daemon);
}

PrivateBus::~PrivateBus()
{
    ChildProcess::stop(m_daemon);
}
