#pragma once

#include "desktops/DesktopSystem.h"
#include "desktops/mac/DesktopList.h"
#include "desktops/mac/DesktopSwitcher.h"
#include "desktops/mac/MissionControl.h"
#include "desktops/mac/WindowMover.h"
#include "desktops/mac/WindowScanner.h"

class MacPlatform;

// A Mac's desktops: read from the window server and accessibility, switched with the user's
// shortcuts, windows moved by their title bars or in Mission Control. One per process, so
// the scanner's memory of element ids serves every scan; with a memo file it serves later
// processes too.
class MacDesktops : public DesktopSystem {
    Q_OBJECT
public:
    explicit MacDesktops(MacPlatform &platform, QString elementMemoFile = {});

    bool isTrusted() override;
    void requestTrust() override;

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
    qint64 windowSettleMs() override;

    bool tilesWindows() override { return false; }
    bool hasDesktopConditions() override { return true; }
    bool desktopsReorderByRecentUse() override;
    void fixDesktopOrder() override;
    bool desktopShortcutsAvailable() override;
    void publishDesktopNames(const QStringList &names) override;

    // A Mac names no desktops of its own: Mission Control counts them.
    QStringList desktopNames() override { return {}; }
    const SystemWords &words() const override { return SystemWords::mac(); }

protected:
    // The window server tells of a change of the active space.
    void reportActiveDesktopChange();

private:
    MacPlatform &m_platform;
    DesktopList m_list;
    WindowScanner m_scanner;
    MissionControl m_missionControl;
    DesktopSwitcher m_switcher;
    WindowMover m_mover;
    RequestedChanges m_requests;
};
