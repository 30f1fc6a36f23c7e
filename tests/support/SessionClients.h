#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <memory>
#include <vector>

// The client programs a test session started, each in a folder (the session's unless one is
// named) with its output discarded. They stop with this.
class SessionClients {
public:
    explicit SessionClients(QString defaultFolder)
        : m_defaultFolder(std::move(defaultFolder))
    {
    }
    ~SessionClients() { stopAll(); }

    // Returns its pid; 0 when it did not start.
    qint64 start(const QProcessEnvironment &environment, const QString &program, const QStringList &arguments,
                 const QString &folder);
    void stop(qint64 pid);
    void stopAll();

private:
    QString m_defaultFolder;
    std::vector<std::unique_ptr<QProcess>> m_clients;
};
