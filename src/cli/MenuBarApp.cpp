/*
 * Runs the app from start to exit status. A second start hands its request to the instance already
 * running and returns 0. Otherwise this process listens for later starts, picks a backend, and
 * builds the store, restorer and delegate on top of it. The event loop then runs until the app
 * quits, and the platform finishes its run before the status is returned.
 */
#include "cli/MenuBarApp.h"

#include "app/SingleInstance.h"
#include "app/Updater.h"
#include "app/WidgetShell.h"
#include "backends/Backend.h"
#include "cli/QuitOnSignals.h"
#include "core/Console.h"
#include "menubar/AppDelegate.h"
#include "model/Store.h"
#include "restore/Restorer.h"
#include "windows/Symbols.h"

#include <QApplication>

// argc comes by reference because QApplication keeps that reference and may remove options it
// recognises; it must stay valid as long as the app object.
int runMenuBarApp(int &argc, char *argv[], const QStringList &arguments)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tovali"));
    QApplication::setOrganizationName(QStringLiteral("Tovali"));
    // Desktops match the app's windows and tray item to its installed entry and icon.
    QApplication::setDesktopFileName(QStringLiteral("app.tovali.Tovali"));
    QApplication::setWindowIcon(programIcon());
    // Closing a window leaves the app in the tray.
    QApplication::setQuitOnLastWindowClosed(false);

    SingleInstance instance;
    // Asked before a backend is chosen, so a start that is handed over never opens the platform or
    // the layout.
    if (instance.handOver(AppDelegate::requestedWindow(arguments)))
        return 0;
    if (!instance.listen())
        Console::printError(QStringLiteral("tovali: cannot listen for later starts (%1); another start "
                                           "will run a second app")
                                .arg(instance.errorString()));

    const Backend backend = chooseBackend(BackendUse::app);
    if (!backend.platform) {
        Console::printError(backend.error);
        return 2;
    }
    Platform &platform = *backend.platform;
    Store &store = Store::createShared(platform, Store::layoutFileURL(arguments, platform),
                                       backend.desktops->desktopCount());
    Restorer restorer(platform, *backend.desktops, store);
    WidgetShell shell;
    // Locals are destroyed in reverse order, so the delegate goes before the shell, restorer and
    // backend handed to it.
    AppDelegate delegate({platform, *backend.desktops, backend.mac, store, restorer,
                          Updater::createShared(platform), shell});
    QObject::connect(&instance, &SingleInstance::requested, &delegate, &AppDelegate::handleRequest);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);
    const QuitOnSignals quitOnSignals;

    delegate.applicationDidFinishLaunching(arguments);
    const int status = app.exec();
    // A simulated system keeps what the app did for the next run.
    if (const QString failure = platform.finishRun(); !failure.isEmpty()) {
        Console::printError(QStringLiteral("tovali: ") + failure);
        // A failed finish turns success into failure but keeps a status the loop already set: 0
        // becomes 1, 3 stays 3.
        return status == 0 ? 1 : status;
    }
    return status;
}
