#include "core/ProgramFile.h"

#include <QCoreApplication>

namespace {

QString &commandPath()
{
    static QString path;
    return path;
}

} // namespace

namespace ProgramFile {

QString path()
{
    return commandPath().isEmpty() ? QCoreApplication::applicationFilePath() : commandPath();
}

void adoptCommand()
{
    commandPath() = qEnvironmentVariable(commandVariable);
    qunsetenv(commandVariable);
}

} // namespace ProgramFile
