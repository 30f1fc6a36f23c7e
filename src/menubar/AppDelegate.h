#pragma once

#include "app/SetupChecks.h"
#include "desktops/RequestedChanges.h"
#include "menubar/AppWindows.h"
#include "menubar/StatusLook.h"
#include "menubar/StatusMenu.h"
#include "names/DesktopNamePublisher.h"
#include "panels/HUD.h"
#include "windows/SettingsNavigation.h"

#include <QCoro/QCoroTask>
#include <QMenu>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

class AppShell;
class DesktopSystem;
class MacPlatform;
class MissionControlOverlay;
class MissionControlThumbnails;
class Platform;
class Restorer;
class Store;
class TrayIcon;
class Updater;

// The long-lived objects the app works with; the entry makes them once.
struct AppServices {
    Platform &platform;
    DesktopSystem &desktops;
    // The Mac-only calls where the system is a Mac (the names over Mission Control); null
    // elsewhere.
    MacPlatform *mac = nullptr;
    Store &store;
    Restorer &restorer;
    Updater &updater;
    AppShell &shell;
};

// The menu-bar app: the status item and its menu, the name panel on every desktop change,
// the restores and captures the user starts from the menu, and the app's windows. It ties
// the other parts together and holds no layout logic of its own.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 spaceChangeHUDMs = 900;
    static constexpr qint64 cleanRestoreHUDMs = 1200;
    static constexpr qint64 problemRestoreHUDMs = 4000;
    static constexpr qint64 restoreOnLaunchDelayMs = 6000;
    static constexpr qint64 trayGraceMs = 5000;

    explicit AppDelegate(AppServices services, QObject *parent = nullptr);
    ~AppDelegate() override;

    // The launch sequence; arguments are the process's, for "--show".
    void applicationDidFinishLaunching(const QStringList &arguments);
    void applicationWillTerminate();
    // The window a "--show" in arguments names; none without one, or when it is the last.
    static std::optional<QString> requestedWindow(const QStringList &arguments);
    // A later start asked for a window (none: only to be brought forward).
    void handleRequest(const std::optional<QString> &window);

    // The menu's actions.
    void goToDesktop(qint64 number);
    void restoreAll();
    void restoreCurrent();
    void cancelRestore();
    void renameCurrent();
    void captureAll();
    void openEditor();
    void openSettings();
    void openSetup();
    void openAbout();
    void checkForUpdates();
    void quit();

    // Rebuilds the menu from the current values, as before every opening.
    void menuNeedsUpdate();
    QList<MenuEntry> menuEntries() const;
    // Does what choosing the menu item does.
    void perform(const MenuEntry &entry);
    void updateStatusItem();
    StatusLook statusItemLook() const { return m_look; }
    void spaceChanged(DesktopChange change);
    QCoro::Task<> runRestore(std::optional<qint64> onlyDesktop);

    HUD &hud() { return m_hud; }
    QMenu &menu() { return m_menu; }
    AppWindows &windows() { return m_windows; }
    SettingsNavigation &settingsNavigation() { return m_settingsNavigation; }

signals:
    void statusItemLookChanged();

private:
    void progress(const std::optional<QString> &text);
    void adoptSystemDesktopNames();
    // Keeps a restore's outcome up for forMs.
    void showOutcome(qint64 forMs);
    void showWelcome();
    QCoro::Task<> restoreAfterLaunch();
    // The window a "--show" argument names.
    void showRequested(const QString &window);
    bool needsWelcome();
    std::optional<qint64> currentDesktop() const;

    AppServices m_services;
    HUD m_hud;
    SetupChecks m_setupChecks;
    DesktopNamePublisher m_names;
    AppWindows m_windows;
    SettingsNavigation m_settingsNavigation;
    QMenu m_menu;
    std::unique_ptr<TrayIcon> m_tray;
    std::unique_ptr<MissionControlThumbnails> m_thumbnails;
    std::unique_ptr<MissionControlOverlay> m_overlay;
    StatusLook m_look;
    qint64 m_outcomeShownUntil = 0;
};
