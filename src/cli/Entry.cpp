#include "cli/Entry.h"

#include "cli/Invocation.h"
#include "core/Console.h"

#include <QCoreApplication>

int runTovali(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const Invocation invocation =
        chooseInvocation(arguments, qEnvironmentVariableIsSet("XCTestConfigurationFilePath"));

    switch (invocation.mode) {
    case Mode::testHost: {
        // A host for tests: an event loop and nothing else.
        QCoreApplication app(argc, argv);
        return app.exec();
    }
    case Mode::help:
        Console::print(usageText());
        return 0;
    case Mode::menuBar:
        Console::printError(QStringLiteral(
            "tovali: the menu-bar app is not available in this build yet; see tovali --help"));
        return 1;
    case Mode::capture:
    case Mode::restore:
    case Mode::go:
    case Mode::dump:
        break;
    }
    Console::printError(QStringLiteral("tovali: this command is not available in this build yet"));
    return 1;
}
