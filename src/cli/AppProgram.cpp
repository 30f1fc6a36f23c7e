#include "cli/AppProgram.h"

#include "core/Console.h"
#include "core/ProgramFile.h"

#include <QByteArray>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace {

// Installed, the app lies at TOVALI_APP_FROM_COMMAND from the command's folder; in the build
// folder, beside it.
std::filesystem::path appProgram(const std::filesystem::path &command)
{
    const std::filesystem::path folder = command.parent_path();
    const std::filesystem::path installed = folder / TOVALI_APP_FROM_COMMAND;
    std::error_code error;
    if (std::filesystem::exists(installed, error))
        return installed;
    return folder / std::filesystem::path(TOVALI_APP_FROM_COMMAND).filename();
}

} // namespace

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
    const std::filesystem::path app = appProgram(command);
    qputenv(ProgramFile::commandVariable, QByteArray(command.c_str()));
    execv(app.c_str(), argv);
    const int reason = errno;
    qunsetenv(ProgramFile::commandVariable);
    Console::printError(QStringLiteral("tovali: cannot start the app (%1): %2")
                            .arg(QString::fromLocal8Bit(app.c_str()), QString::fromLocal8Bit(std::strerror(reason))));
    return 2;
}
