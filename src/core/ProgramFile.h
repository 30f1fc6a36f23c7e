#pragma once

#include <QString>

// The program the user runs. The app runs in a program of its own that the command starts
// (so that a command loads nothing of the GUI); whatever names the program (the login item,
// an update, a relaunch) names the command.
namespace ProgramFile {

// The variable in which the command tells the app its own path.
inline constexpr char commandVariable[] = "TOVALI_COMMAND";

// The command's path: the one the app was told, or this process's own file.
QString path();
// Takes the command's path from the environment, leaving none for the processes the app starts.
void adoptCommand();
// The app's program of the command at that path: installed, where the installation puts it;
// in the build folder, beside the command.
QString appPath(const QString &command);
// The module of the command at that path that holds what needs GIO and D-Bus, beside the app's
// program.
QString modulePath(const QString &command);

} // namespace ProgramFile
