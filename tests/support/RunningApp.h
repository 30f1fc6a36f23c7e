#pragma once

#include "support/CommandRun.h"

#include <QDir>
#include <QTest>

#include <csignal>

// One running app, started as a user starts it (the executable with no command, or with a
// window asked for), and what it has printed so far: with TOVALI_DEBUG it tells what it shows.
class RunningApp {
public:
    // environment: the session's variables and any the test adds.
    RunningApp(const CommandRun &run, QList<std::pair<QString, QString>> environment,
               const QStringList &arguments = {})
    {
        environment += {{"TOVALI_DEBUG", "1"}, {"XDG_RUNTIME_DIR", runtimeFolder(run)}};
        m_process = run.start(arguments, environment);
    }
    ~RunningApp()
    {
        if (m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished();
        }
    }

    // Waits until the app has printed a line containing text.
    bool printed(const QString &text, int timeoutMs = 15000)
    {
        return QTest::qWaitFor([&] {
            m_process->waitForReadyRead(50);
            m_err += QString::fromUtf8(m_process->readAllStandardError());
            return m_err.contains(text);
        }, timeoutMs);
    }
    QString output() const { return m_err; }
    // Ends the app as the session does at logout; its exit status.
    int terminate()
    {
        ::kill(pid_t(m_process->processId()), SIGTERM);
        return finished();
    }
    // Waits for the end of a run that ends by itself; its exit status.
    int finished()
    {
        if (!m_process->waitForFinished(15000))
            return -1;
        m_err += QString::fromUtf8(m_process->readAllStandardError());
        return m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -1;
    }

    // The one folder the app and its later starts share to find each other.
    static QString runtimeFolder(const CommandRun &run)
    {
        const QString folder = run.home() + "/runtime";
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return folder;
    }

private:
    std::unique_ptr<QProcess> m_process;
    QString m_err;
};
