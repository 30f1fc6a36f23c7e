#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// Handling the daemons and programs a test session starts.
namespace ChildProcess {

// Asks the process to end, and ends it for sure when it has not after graceMs.
void stop(QProcess &process, int graceMs = 3000);

// The first line a starting daemon writes to its standard output (a bus's address, a
// display's number), trimmed; empty when it ended or took longer than timeoutMs first.
QString firstLine(QProcess &process, int timeoutMs = 10000);

struct ToolRun {
    // Ended of itself with status 0.
    bool succeeded = false;
    QString output;
};
// A tool (wmctrl, gsettings, dbus-send) run to its end, or killed after 10 s; its standard
// output.
ToolRun runTool(const QString &program, const QStringList &arguments,
                const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

} // namespace ChildProcess
