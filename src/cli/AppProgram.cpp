/*
 * Finds the app's program from this process's own executable link, not from argv[0], and replaces
 * the process with it. Code after execv therefore runs only on failure.
 */
#include "cli/AppProgram.h"

#include "core/Console.h"
#include "core/ProgramFile.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <unistd.h>

int execApp(char *argv[])
{
    std::error_code error;
    const std::filesystem::path command = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        Console::printError(QStringLiteral("tovali: cannot find this program's file to start the app "
                                           "beside it: %1")
                                .arg(QString::fromStdString(error.message())));
        return 2;
    }
    const QByteArray app = QFile::encodeName(ProgramFile::appPath(QFile::decodeName(command.c_str())));
    // Must precede execv, which passes on the environment as it stands then.
    qputenv(ProgramFile::commandVariable, QByteArray(command.c_str()));
    execv(app.constData(), argv);
    // Saved at once, since the calls that follow may overwrite errno before the message is built.
    const int reason = errno;
    qunsetenv(ProgramFile::commandVariable);
    Console::printError(QStringLiteral("tovali: cannot start the app (%1): %2")
                            .arg(QFile::decodeName(app), QString::fromLocal8Bit(std::strerror(reason))));
    return 2;
}
