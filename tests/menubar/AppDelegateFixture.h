#pragma once

// The menu-bar app in process: a simulated Mac on the virtual clock, a store on a temporary
// file, answers to its questions queued in a recording shell.
#include "app/Updater.h"
#include "desktops/mac/MacDesktops.h"
#include "menubar/AppDelegate.h"
#include "model/Store.h"
#include "panels/HUDPanel.h"
#include "restore/Restorer.h"
#include "support/RecordingShell.h"
#include "support/SimWorld.h"
#include "support/TaskRunner.h"

#include <QTemporaryDir>

// Three desktops, the user on desktop 1; switching takes 100 ms. Edit never opens a window.
inline const QByteArray world = R"({
  "switchMs": 100,
  "displays": [{"id": "Main", "frame": [0, 0, 1440, 900],
                "spaces": [{"id": 1}, {"id": 2}, {"id": 3}], "current": 1}],
  "preferences": {"com.apple.dock": {"mru-spaces": false}},
  "apps": [{"bundleID": "com.example.Notes", "name": "Notes", "launchMs": 100, "windowMs": 100},
           {"bundleID": "com.example.Mute", "name": "Mute", "opensWindows": false}],
  "processes": [{"pid": 40, "bundleID": "com.example.Notes"}],
  "windows": [{"id": 7, "pid": 40, "title": "Notes", "bounds": [100, 100, 600, 400], "spaces": [2]}]
})";

inline LaunchItem app(const QString &bundleID)
{
    LaunchItem item;
    item.kind = ItemKind::app;
    item.appBundleID = bundleID;
    return item;
}

// A Mac's desktops that report each change of the active desktop reportDelayMs after it
// happened, as X11 window managers may: after the switch that caused it has returned.
class LateDesktops : public MacDesktops {
public:
    LateDesktops(SimulatedMac &mac, qint64 reportDelayMs)
        : MacDesktops(mac)
    {
        if (reportDelayMs == 0)
            return;
        disconnect(&mac.windowServer(), &WindowServer::activeSpaceDidChange, this, nullptr);
        connect(&mac.windowServer(), &WindowServer::activeSpaceDidChange, this, [this, &mac, reportDelayMs] {
            m_report = mac.clock().callAfter(reportDelayMs, [this] { reportActiveDesktopChange(); });
        });
    }

    // The names the system shows for its desktops, as a Linux desktop has them.
    QStringList systemNames;
    QStringList desktopNames() override { return systemNames; }

private:
    PendingCall m_report;
};

struct App {
    explicit App(const QByteArray &worldJson = world, qint64 reportDelayMs = 0)
        : mac(simulatedMac(worldJson))
        , desktops(*mac, reportDelayMs)
        , store(*mac, folder.filePath("layout.json"))
        , restorer(*mac, desktops, store)
        , updater(*mac, folder.filePath("updates.ini"))
        , delegate({*mac, desktops, mac.get(), store, restorer, updater, shell})
    {
        updater.setAutomaticallyChecksForUpdates(false);
        AppSettings settings;
        settings.completedSetup = true;
        store.setDesktops({DesktopConfig{QUuid::createUuid(), "Home", {}}});
        store.setSettings(settings);
    }

    VirtualClock &clock() { return *mac->virtualClock(); }
    void runTo(qint64 ms) { runFor(*mac, ms - mac->clock().now()); }
    bool hudShown() { return delegate.hud().panel() && delegate.hud().panel()->isVisible(); }
    // Presses the "move a space" shortcut, as the user would.
    void press(bool right)
    {
        mac->windowServer().postKeyEvent(right ? 124 : 123, true, 0x40000);
        mac->windowServer().postKeyEvent(right ? 124 : 123, false, 0x40000);
    }

    QTemporaryDir folder;
    std::unique_ptr<SimulatedMac> mac;
    LateDesktops desktops;
    Store store;
    Restorer restorer;
    Updater updater;
    RecordingShell shell;
    AppDelegate delegate;
};
