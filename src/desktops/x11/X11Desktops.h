#pragma once

#include "desktops/DesktopSystem.h"
#include "desktops/x11/EwmhState.h"
#include "desktops/x11/WindowScan.h"
#include "desktops/x11/X11Connection.h"

#include <QSet>

#include <memory>

class Platform;

// Desktops of an X server under an EWMH window manager: one display per X screen, switched,
// filled and named through the requests a pager makes, each confirmed by the property change
// it causes. Without a running window manager a screen has no desktops, and so no windows.
class X11Desktops : public DesktopSystem {
    Q_OBJECT
public:
    X11Desktops(Platform &platform, std::unique_ptr<X11Connection> connection);

    // Nothing to grant on X11: any client may read and drive windows.
    bool isTrusted() override { return true; }
    void requestTrust() override {}

    quint64 activeSpace() override;
    QList<DisplaySpaces> allDisplaySpaces() override;
    std::optional<DisplaySpaces> currentDisplay() override;
    std::optional<qint64> currentDesktopNumber() override;
    std::optional<quint64> spaceForDesktop(qint64 number) override;
    qsizetype desktopCount() override;
    QList<quint64> spacesForWindow(quint32 windowID) override;

    QList<WindowInfo> scanWindows(const std::optional<QSet<qint32>> &onlyProcesses) override;
    QSet<qint32> processIDsForBundle(const QString &bundleID) override;

    QCoro::Task<bool> switchToDesktop(qint64 number) override;
    QCoro::Task<MoveResult> moveWindowToDesktop(WindowInfo window, qint64 number) override;
    QCoro::Task<qsizetype> ensureDesktops(qsizetype wanted) override;
    bool makesDesktopsOnDemand() override { return false; }
    // The window manager puts a window on its desktop as it maps it.
    qint64 windowSettleMs() override { return 0; }

    // EWMH does not tell tiling managers apart: windows are placed as stacking ones place them.
    bool tilesWindows() override { return false; }
    // Window managers keep desktops where they are and switch by request.
    bool hasDesktopConditions() override { return false; }
    bool desktopsReorderByRecentUse() override { return false; }
    void fixDesktopOrder() override {}
    bool desktopShortcutsAvailable() override { return true; }
    void publishDesktopNames(const QStringList &names) override;
    QStringList desktopNames() override;
    const SystemWords &words() const override { return SystemWords::linuxDesktop(); }

    // How long a request may take to show in the window manager's properties.
    static constexpr qint64 requestTimeoutMs = 2000;

private:
    // The screens with desktops, noting once when a window manager has gone.
    QList<ScreenDesktops> managedScreens();
    std::optional<ScreenDesktops> currentScreen();
    void onPropertyChanged(xcb_window_t window, xcb_atom_t property);
    // Watches the listed clients' own properties: a window manager lists a window before it
    // has set all a scan needs (its desktop, its frame), and no later list change comes.
    void watchClients(int screen);
    void warnOnce(bool &warned, const QString &problem);

    Platform &m_platform;
    std::unique_ptr<X11Connection> m_x;
    WindowScan m_scan;
    RequestedChanges m_requests;
    quint64 m_lastActiveSpace = 0;
    bool m_warnedWindowManagerGone = false;
    bool m_warnedBrokenDesktops = false;
    bool m_warnedConnectionLost = false;
    QSet<xcb_window_t> m_clients;
};
