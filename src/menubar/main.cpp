#include "backends/Backend.h"
#include "core/ProgramFile.h"
#include "menubar/MenuBarApp.h"

#include <QFile>

// The app's program: the tovali command starts it when no command is asked for, so that
// commands load nothing of the GUI.
int main(int argc, char *argv[])
{
    ProgramFile::adoptCommand();
    prepareSession();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QFile::decodeName(argv[i]));
    return runMenuBarApp(argc, argv, arguments);
}
