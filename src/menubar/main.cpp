#include "backends/Backend.h"
#include "core/ProgramFile.h"
#include "menubar/MenuBarApp.h"

#include <QFile>

#include <vector>

namespace {

// Whether the session is one whose window manager keeps the app's name panel above full-screen
// windows, and unfocused, only for an X11 window: sway, whose Wayland windows of an ordinary app
// stay below a full-screen one, and KWin, whose scripts cannot make a window refuse focus.
bool panelsNeedX11()
{
    return !qEnvironmentVariableIsEmpty("SWAYSOCK")
           || qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':').contains(QStringLiteral("KDE"));
}

// Qt's own arguments before the app's. There, the app shows through XWayland where it runs: an
// override-redirect window, and Qt makes no Wayland surface that could do as much. The apps
// the app starts keep the session's choice, which an environment variable would have passed
// on.
std::vector<char *> qtArguments(int argc, char *argv[])
{
    static char platformOption[] = "-platform";
    static char xcb[] = "xcb";
    std::vector<char *> arguments(argv, argv + argc);
    if (panelsNeedX11() && !qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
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
