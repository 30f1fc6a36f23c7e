/*
 * Starts programs as child processes with the environment given and owns those that started, so
 * that they can be stopped by pid or all together.
 */
#include "support/SessionClients.h"

#include "support/ChildProcess.h"

qint64 SessionClients::start(const QProcessEnvironment &environment, const QString &program,
                             const QStringList &arguments, const QString &folder)
{
    auto client = std::make_unique<QProcess>();
    client->setProcessEnvironment(environment);
    client->setWorkingDirectory(folder.isEmpty() ? m_defaultFolder : folder);
    client->setStandardOutputFile(QProcess::nullDevice());
    client->setStandardErrorFile(QProcess::nullDevice());
    client->start(program, arguments);
    // A program that fails to start is dropped here, so the list holds only started ones.
    if (!client->waitForStarted())
        return 0;
    const qint64 pid = client->processId();
    m_clients.push_back(std::move(client));
    return pid;
}

// The stopped client keeps its entry until stopAll() clears the list.
void SessionClients::stop(qint64 pid)
{
    for (auto &client : m_clients) {
        if (client->processId() == pid)
            ChildProcess::stop(*client);
    }
}

void SessionClients::stopAll()
{
    for (auto &client : m_clients)
        ChildProcess::stop(*client);
    m_clients.clear();
}
