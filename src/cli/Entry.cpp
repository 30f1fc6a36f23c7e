#include "cli/Entry.h"

#include "backends/Backend.h"
#include "backends/BusSystems.h"
#include "cli/AppProgram.h"
#include "cli/Commands.h"
#include "cli/Invocation.h"
#include "core/Console.h"
#include "core/MainTask.h"
#include "core/Paths.h"
#include "desktops/DesktopSystem.h"
#include "model/Store.h"
#include "names/DesktopNamePublisher.h"
#include "restore/Restorer.h"

#include <QCoreApplication>
#include <QFile>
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

int runCommand(const Invocation &invocation, const QStringList &arguments, Platform &platform,
               DesktopSystem &desktops)
{
    // Only the commands that use the layout read it. Those that act on desktops also show the
    // layout's names where the system lists desktops.
    std::optional<DesktopNamePublisher> names;
    const auto sharedStore = [&]() -> Store & {
        // Loading makes at least one desktop, also when the desktop list cannot be read.
        Store &store = Store::createShared(platform, Store::layoutFileURL(arguments, platform),
                                           desktops.desktopCount());
        warnAboutUnreadableLayout(store);
        if (invocation.mode != Mode::dump)
            names.emplace(store, desktops);
        return store;
    };
    switch (invocation.mode) {
    case Mode::capture:
        return captureCommand(platform, desktops, sharedStore);
    case Mode::restore: {
        Restorer restorer(platform, desktops, sharedStore());
        return execUntilDone(restoreCommand(restorer, invocation.number));
    }
    case Mode::go:
        sharedStore();
        return execUntilDone(goCommand(platform, desktops, *invocation.number));
    case Mode::dump:
        return dumpCommand(platform, desktops, sharedStore());
    case Mode::testHost:
    case Mode::help:
    case Mode::installExtension:
    case Mode::menuBar:
        break;
    }
    return 0;
}

// Why the commands cannot run here, or nothing. They keep their files under the home folder
// and name the files they are given exactly: without a home folder they would write under
// "/", and a path whose bytes the program's text cannot hold would name another file.
std::optional<QString> reasonNotToRun(int argc, char *argv[])
{
    const auto home = Paths::fromEnvironment("HOME");
    if (!home || home->isEmpty())
        return QStringLiteral("tovali: no home folder (HOME is not set)");
    for (int i = 0; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--layout") != 0)
            continue;
        if (!Paths::fromSystem(argv[i + 1]))
            return QStringLiteral("tovali: cannot use the layout path: it is not valid in the file "
                                  "system's encoding");
        break;
    }
    return std::nullopt;
}

} // namespace

int runTovali(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QFile::decodeName(argv[i]));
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
        if (const auto reason = reasonNotToRun(argc, argv)) {
            Console::printError(*reason);
            return 2;
        }
        return execApp(argv);
    case Mode::installExtension: {
        QCoreApplication app(argc, argv);
        const ExtensionInstaller::Outcome outcome =
            busSystems().installExtension(QCoreApplication::applicationDirPath());
        if (!outcome.installed) {
            Console::printError(QStringLiteral("tovali: ") + outcome.message);
            return 2;
        }
        Console::print(outcome.message);
        return 0;
    }
    case Mode::go:
        if (!invocation.number)
            return goUsageError();
        break;
    case Mode::capture:
    case Mode::restore:
    case Mode::dump:
        break;
    }
    if (const auto reason = reasonNotToRun(argc, argv)) {
        Console::printError(*reason);
        return 2;
    }

    // The app's program settles its session itself.
    prepareSession();
    QCoreApplication app(argc, argv);
    const Backend backend = chooseBackend();
    if (!backend.platform) {
        Console::printError(QStringLiteral("tovali: ") + backend.error);
        return 2;
    }
    Platform &platform = *backend.platform;
    int status = runCommand(invocation, arguments, platform, *backend.desktops);
    // The simulated Mac keeps what the command did for the next run.
    if (const QString failure = platform.finishRun(); !failure.isEmpty()) {
        Console::printError(QStringLiteral("tovali: ") + failure);
        status = status == 0 ? 1 : status;
    }
    return status;
}
