/*
 * Starts programs detached from Tovali, in the environment SessionBus prepares for children, and
 * picks the shell that runs a user's command line.
 */
#include "platform/linux/LinuxProcesses.h"

#include "platform/linux/SessionBus.h"

#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

ProcessStart LinuxProcesses::startDetached(const ProcessRequest &request)
{
    QProcess process;
    process.setProgram(request.program);
    process.setArguments(request.arguments);
    process.setWorkingDirectory(request.workingDirectory);
    process.setProcessEnvironment(SessionBus::environmentForChildren());
    if (request.discardOutput) {
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    }
    // Called on the object, so the settings above apply; a failure comes back as false with Qt's
    // error text.
    if (!process.startDetached())
        return {false, process.errorString()};
    return {true, {}};
}

CommandShell LinuxProcesses::commandShell()
{
    const QString shell = qEnvironmentVariable("SHELL");
    const QFileInfo program(shell);
    // A bare name such as "bash" falls back to /bin/sh, and so does a folder, whose execute
    // permission means just that it may be entered.
    if (!shell.isEmpty() && program.isAbsolute() && program.isExecutable() && !program.isDir())
        return {shell, {QStringLiteral("-lc")}};
    return {QStringLiteral("/bin/sh"), {QStringLiteral("-lc")}};
}

qint32 LinuxProcesses::currentProcessID()
{
    return qint32(getpid());
}
