#include "backends/Backend.h"
#include "core/ProgramFile.h"
#include "menubar/MenuBarApp.h"

#include <QFile>

#include <vector>

namespace {

// Qt's own arguments before the app's. Under sway the app shows through XWayland where it
// runs: there only an override-redirect X11 window shows the name panel above full-screen
// windows without taking focus, and Qt makes no Wayland surface that could. The apps the app
// starts keep the session's choice, which an environment variable would have passed on.
std::vector<char *> qtArguments(int argc, char *argv[])
{
    static char platformOption[] = "-platform";
    static char xcb[] = "xcb";
    std::vector<char *> arguments(argv, argv + argc);
    if (!qEnvironmentVariableIsEmpty("SWAYSOCK") && !qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        arguments.insert(arguments.begin() + 1, {platformOption, xcb});
    arguments.push_back(nullptr);
    return arguments;
}

} // namespace

// The app's program: the tovali command starts it when no command is asked for, so that
// commands load nothing of the GUI.
int main(int argc, char *argv[])
{
    ProgramFile::adoptCommand();
    prepareSession();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QFile::decodeName(argv[i]));
    std::vector<char *> qt = qtArguments(argc, argv);
    int qtCount = int(qt.size()) - 1;
    return runMenuBarApp(qtCount, qt.data(), arguments);
}
