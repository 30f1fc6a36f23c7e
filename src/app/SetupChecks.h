#pragma once

#include "app/SetupStep.h"
#include "core/Clock.h"
#include "core/RepeatingCall.h"

#include <QObject>

class AppShell;
class DesktopSystem;
class Platform;
class Store;

// The conditions of the user's system that only the user can grant or change, kept as
// observable values, refreshed every second while a checklist is on screen, and one action
// to fix each.
class SetupChecks : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool accessibility READ accessibility NOTIFY accessibilityChanged)
    Q_PROPERTY(bool fixedDesktopOrder READ fixedDesktopOrder NOTIFY fixedDesktopOrderChanged)
    Q_PROPERTY(bool desktopShortcuts READ desktopShortcuts NOTIFY desktopShortcutsChanged)
    Q_PROPERTY(bool openAtLogin READ openAtLogin NOTIFY openAtLoginChanged)
    Q_PROPERTY(bool inApplications READ inApplications NOTIFY inApplicationsChanged)

public:
    static constexpr qint64 refreshIntervalMs = 1000;
    static constexpr qint64 reorderingSettleMs = 1000;

    // Reads every condition once.
    SetupChecks(Platform &platform, DesktopSystem &desktops, Store &store, AppShell &shell,
                QObject *parent = nullptr);

    bool accessibility() const { return m_state.accessibility; }
    bool fixedDesktopOrder() const { return m_state.fixedDesktopOrder; }
    bool desktopShortcuts() const { return m_state.desktopShortcuts; }
    bool openAtLogin() const { return m_state.openAtLogin; }
    bool inApplications() const { return m_state.inApplications; }
    SetupState state() const { return m_state; }
    // The conditions as they are this moment; the values above stay as they were.
    SetupState read() const;

    // The checklists on screen, and whether the refresh timer runs for them.
    int watchers() const { return m_watchers; }
    bool isRefreshing() const { return m_timer.isActive(); }

    // Reads every condition again and assigns each value, which notifies its watchers.
    void refresh();
    // A checklist came on screen or left it; the first starts the refresh, the last stops it.
    void startWatching();
    void stopWatching();

    void setOpenAtLogin(bool on);
    // The Dock restarts; its new setting is read a second later.
    void turnOffReordering();
    void openAccessibilitySettings();
    void openKeyboardSettings();
    // Copies the program into Applications, opens the copy and quits; an alert on failure.
    void moveToApplications();
    // Installs GNOME Shell's extension of ours for the user and turns it on, as
    // "tovali --install-extension" does; an alert says what happened and what comes next.
    void installShellExtension();
    void perform(SetupAction action);

    // Within "/Applications/" or the Applications folder of the home folder.
    bool isInApplications(const QString &path) const;
    static bool isInApplications(const QString &path, const QString &home);

signals:
    void accessibilityChanged();
    void fixedDesktopOrderChanged();
    void desktopShortcutsChanged();
    void openAtLoginChanged();
    void inApplicationsChanged();

private:
    void openSettingsPane(const QString &address);
    void showMoveFailure(const QString &error);

    Platform &m_platform;
    DesktopSystem &m_desktops;
    Store &m_store;
    AppShell &m_shell;
    SetupState m_state;
    int m_watchers = 0;
    RepeatingCall m_timer;
    PendingCall m_delayedRefresh;
};
