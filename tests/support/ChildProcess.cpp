/*
 * Puts a time limit on waiting for child processes, so that one that hangs can't block the tests
 * forever.
 */
#include "support/ChildProcess.h"

#include <QTest>

namespace ChildProcess {

void stop(QProcess &process, int graceMs)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(graceMs)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

QString firstLine(QProcess &process, int timeoutMs)
{
    // A line may arrive in pieces, so the output is gathered over several polls. A process that
    // ends without a newline gives an empty result, even if it wrote something.
    QByteArray output;
    const bool lineOrEnd = QTest::qWaitFor([&] {
        output += process.readAllStandardOutput();
        return output.contains('\n') || process.state() == QProcess::NotRunning;
    }, timeoutMs);
    if (!lineOrEnd)
        return {};
    const qsizetype end = output.indexOf('\n');
    return end < 0 ? QString() : QString::fromLocal8Bit(output.left(end)).trimmed();
}

ToolRun runTool(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    // A program that can't be started ends up here too, and is reported as not succeeded.
    if (!tool.waitForFinished(10000)) {
        tool.kill();
        tool.waitForFinished();
        return {};
    }
    return {tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0,
            QString::fromUtf8(tool.readAllStandardOutput())};
}

} // namespace ChildProcess
