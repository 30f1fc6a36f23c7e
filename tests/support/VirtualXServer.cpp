#include "support/VirtualXServer.h"

#include "support/ChildProcess.h"

VirtualXServer::VirtualXServer()
{
    // The server writes the number of the display it took to the descriptor named.
    m_server.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp",
                                            "-noreset"});
    const QString number = ChildProcess::firstLine(m_server);
    if (!number.isEmpty())
        m_display = u':' + number;
    else
        m_error = QStringLiteral("Xvfb did not start (scripts/setup.sh installs it): ") + m_server.errorString()
                  + u' ' + QString::fromLocal8Bit(m_server.readAllStandardError());
}

VirtualXServer::~VirtualXServer()
{
    ChildProcess::stop(m_server);
}
