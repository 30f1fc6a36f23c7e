#include "menubar/MenuBarApp.h"

#include "app/SingleInstance.h"
#include "app/Updater.h"
#include "backends/Backend.h"
#include "core/Console.h"
#include "menubar/AppDelegate.h"
#include "menubar/MenuService.h"
#include "menubar/QuitOnSignals.h"
#include "menubar/WidgetShell.h"
#include "model/Store.h"
#include "panels/SymbolIcon.h"
#include "restore/Restorer.h"
#include "windows/Symbols.h"
#include "windows/UpdateWindow.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {

constexpr int desktopWaitMs = 30000;
constexpr int desktopLookMs = 500;

// Whether a window system is there to show the app; without one Qt would abort.
bool hasGraphicalSession()
{
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    return false;
}

// What this start works on, told to a running app so that it can tell it from its own.
SingleInstance::Identity identityOf(const QStringList &arguments)
{
    return {Store::layoutArgument(arguments, QDir::homePath()).value_or(QString()),
            qEnvironmentVariable("TOVALI_PLATFORM")};
}

// Started at login, the app may come up before the window manager does: it waits for the
// session's desktop a while, its tray icon saying so. A platform named is there or not.
Backend waitForDesktop()
{
    Backend backend = chooseBackend(BackendUse::app);
    if (backend.platform || qEnvironmentVariableIsSet("TOVALI_PLATFORM"))
        return backend;
    QSystemTrayIcon waiting(symbolIcon(QStringLiteral("rectangle.stack")));
    waiting.setToolTip(QStringLiteral("Tovali is waiting for your desktop to start…"));
    waiting.show();
    const QDeadlineTimer deadline(desktopWaitMs);
    while (!backend.platform && !deadline.hasExpired()) {
        QEventLoop pause;
        QTimer::singleShot(desktopLookMs, &pause, &QEventLoop::quit);
        pause.exec();
        backend = chooseBackend(BackendUse::app);
    }
    return backend;
}

} // namespace

int runMenuBarApp(int &argc, char *argv[], const QStringList &arguments)
{
    if (!hasGraphicalSession()) {
        Console::printError(QStringLiteral("tovali: the app needs a graphical session (neither DISPLAY nor "
                                           "WAYLAND_DISPLAY is set); the commands --capture, --restore, "
                                           "--go and --dump work without one"));
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tovali"));
    QApplication::setOrganizationName(QStringLiteral("Tovali"));
    // Desktops match the app's windows and tray item to its installed entry and icon.
    QApplication::setDesktopFileName(QStringLiteral("app.tovali.Tovali"));
    QApplication::setWindowIcon(programIcon());
    // Closing a window leaves the app in the tray.
    QApplication::setQuitOnLastWindowClosed(false);

    SingleInstance instance(identityOf(arguments));
    const SingleInstance::Start start = instance.start(AppDelegate::requestedWindow(arguments));
    switch (start.role) {
    case SingleInstance::Role::handedOver:
        return 0;
    case SingleInstance::Role::refused:
        Console::printError(QStringLiteral("tovali: the app already runs on this display with %1; quit it "
                                           "first to start it with another layout or platform")
                                .arg(start.detail));
        return 1;
    case SingleInstance::Role::unanswered:
        Console::printError(QStringLiteral("tovali: the app already runs on this display but does not "
                                           "answer; no second one starts"));
        return 1;
    case SingleInstance::Role::first:
        break;
    }
    if (!instance.listenError().isEmpty())
        Console::printError(QStringLiteral("tovali: cannot listen for later starts (%1); they will "
                                           "not reach this app")
                                .arg(instance.listenError()));

    const Backend backend = waitForDesktop();
    if (!backend.platform) {
        Console::printError(QStringLiteral("tovali: ") + backend.error);
        return 2;
    }
    Platform &platform = *backend.platform;
    Store &store = Store::createShared(platform, Store::layoutFileURL(arguments, platform),
                                       backend.desktops->desktopCount());
    Restorer restorer(platform, *backend.desktops, store);
    WidgetShell shell;
    Updater updater(platform);
    const UpdateWindow updateWindow(updater.controller());
    AppDelegate delegate({platform, *backend.desktops, backend.mac, store, restorer, updater, shell});
    QObject::connect(&instance, &SingleInstance::requested, &delegate, &AppDelegate::handleRequest);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);
    const QuitOnSignals quitOnSignals;
    // A Linux desktop may show the menu itself (GNOME's top bar, through our extension); without
    // a session bus it has no way to.
    MenuService menuService(delegate);
    if (const QDBusConnection bus = QDBusConnection::sessionBus(); !backend.mac && bus.isConnected()) {
        if (const QString error = menuService.registerOn(bus); !error.isEmpty())
            Console::printError(QStringLiteral("tovali: cannot offer the menu on the session bus (%1); GNOME's "
                                               "top bar will not show it")
                                    .arg(error));
    }

    delegate.applicationDidFinishLaunching(arguments);
    const int status = app.exec();
    // A simulated system keeps what the app did for the next run.
    if (const QString failure = platform.finishRun(); !failure.isEmpty()) {
        Console::printError(QStringLiteral("tovali: ") + failure);
        return status == 0 ? 1 : status;
    }
    return status;
}
