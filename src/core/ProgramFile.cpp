/*
 * Keeps the command's path in one static that adoptCommand fills and path reads, and works out
 * from a command's path where the app and its module lie. Until a path is adopted, this process's
 * own file stands in.
 */
#include "core/ProgramFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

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

QString appPath(const QString &command)
{
    const QDir folder = QFileInfo(command).dir();
    const QString installed = QDir::cleanPath(folder.filePath(QStringLiteral(TOVALI_APP_FROM_COMMAND)));
    if (QFileInfo::exists(installed))
        return installed;
    // Only the file name of the installed location is kept here, and the result is returned
    // without checking that it exists.
    return folder.filePath(QFileInfo(QStringLiteral(TOVALI_APP_FROM_COMMAND)).fileName());
}

QString modulePath(const QString &command)
{
    return QFileInfo(appPath(command)).dir().filePath(QStringLiteral(TOVALI_SESSION_MODULE));
}

} // namespace ProgramFile
