#include "cli/Entry.h"

#include "backends/Backend.h"
#include "cli/Commands.h"
#include "cli/Invocation.h"
#include "core/Console.h"
#include "core/MainTask.h"
#include "desktops/DesktopSystem.h"
#include "matching/DesktopNames.h"
#include "model/Store.h"
#include "restore/Restorer.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// The menu-bar app shows an unreadable layout file in its menu; a command says so on standard
// error and then works on the empty layout, as the app does.
void warnAboutUnreadableLayout(const Store &store)
{
    const std::optional<QString> error = store.loadError();
    if (!error)
        return;
    QString line = QStringLiteral("tovali: ") + *error;
    if (QFileInfo::exists(store.backupURL()))
        line += QStringLiteral(" A copy of the file is kept as ") + store.backupURL() + u'.';
    Console::printError(line);
}

int runCommand(const Invocation &invocation, Platform &platform, DesktopSystem &desktops,
               Store &store)
{
    switch (invocation.mode) {
    case Mode::capture:
        return captureCommand(platform, desktops, store);
    case Mode::restore: {
        Restorer restorer(platform, desktops, store);
        return execUntilDone(restoreCommand(restorer, invocation.number));
    }
    case Mode::go:
        return execUntilDone(goCommand(platform, desktops, *invocation.number));
    case Mode::dump:
        return dumpCommand(platform, desktops, store);
    case Mode::testHost:
    case Mode::help:
    case Mode::menuBar:
        break;
    }
    return 0;
}

} // namespace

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
    case Mode::go:
        if (!invocation.number)
            return goUsageError();
        break;
    case Mode::capture:
    case Mode::restore:
    case Mode::dump:
        break;
    }

    QCoreApplication app(argc, argv);
    const Backend backend = chooseBackend();
    if (!backend.platform) {
        Console::printError(backend.error);
        return 2;
    }
    Platform &platform = *backend.platform;
    DesktopSystem &desktops = *backend.desktops;
    // Loading makes at least one desktop, also when the desktop list cannot be read.
    Store &store = Store::createShared(platform, Store::layoutFileURL(arguments, platform),
                                       desktops.desktopCount());
    warnAboutUnreadableLayout(store);
    // The commands that act on desktops show the layout's names where the system lists
    // desktops; the dump only looks.
    std::optional<DesktopNamePublisher> names;
    if (invocation.mode != Mode::dump)
        names.emplace(store, desktops);
    int status = runCommand(invocation, platform, desktops, store);
    // The simulated Mac keeps what the command did for the next run.
    if (const QString failure = platform.finishRun(); !failure.isEmpty()) {
        Console::printError(QStringLiteral("tovali: ") + failure);
        status = status == 0 ? 1 : status;
    }
    return status;
}
