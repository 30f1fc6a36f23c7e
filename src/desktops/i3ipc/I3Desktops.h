#pragma once

#include "desktops/DesktopSystem.h"
#include "desktops/i3ipc/I3Session.h"
#include "desktops/i3ipc/I3Tree.h"
#include "platform/linux/ProcessTable.h"

class Platform;

// Desktops of i3 or sway, over their IPC socket. Desktop N is the workspace numbered N, on
// whichever output shows it. Both window managers make a workspace when something switches
// to it or moves a window there, and drop it when it empties: so every desktop of the layout
// exists here, and there are as many as the layout has or the highest workspace number, if
// that is more. Workspaces with a name and no number are spaces but no desktops, left alone.
// The layout's names become the workspaces' own ("2: Mail"), also those made later.
class I3Desktops : public DesktopSystem {
    Q_OBJECT
public:
    I3Desktops(Platform &platform, I3Session session);

    // Any client of the socket may read and drive windows.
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
    // Workspaces are made on demand: wanted ones exist as soon as they are asked for.
    QCoro::Task<qsizetype> ensureDesktops(qsizetype wanted) override;
    bool makesDesktopsOnDemand() override { return true; }
    // A window opens on the focused workspace.
    qint64 windowSettleMs() override { return 0; }

    bool tilesWindows() override { return true; }
    bool hasDesktopConditions() override { return false; }
    bool desktopsReorderByRecentUse() override { return false; }
    void fixDesktopOrder() override {}
    bool desktopShortcutsAvailable() override { return true; }
    void publishDesktopNames(const QStringList &names) override;
    // The workspaces' own names, without the number a numbered one starts with.
    QStringList desktopNames() override;
    const SystemWords &words() const override { return SystemWords::linuxDesktop(); }

    // How long a switch or a move may take to show in the window manager's answers.
    static constexpr qint64 requestTimeoutMs = 2000;
    // Workspace numbers beyond this are not desktops: "9999" is a name that happens to be a
    // number, and it must not make thousands of desktops.
    static constexpr qint64 maxDesktopNumber = 100;

private:
    struct State {
        QList<I3Workspace> workspaces;
        qsizetype desktopCount = 0;
    };
    // Where a window is, if the window manager answered.
    struct WindowLookup {
        bool answered = false;
        std::optional<I3Window> window;
    };

    std::optional<State> state();
    std::optional<QList<I3Window>> treeWindows();
    WindowLookup findWindow(quint32 windowID);
    QList<quint64> spacesOf(const I3Window &window, qsizetype desktopCount) const;
    // Runs commands; true when each succeeded.
    bool run(const QString &commands);
    // Gives those workspaces the layout's names for their numbers; or only workspace number.
    void writeNames(const QList<I3Workspace> &workspaces, std::optional<qint64> number = std::nullopt);
    // Gives the workspace of desktop number, which a switch or move may just have made, the
    // layout's name for it.
    void nameDesktop(qint64 number);
    void onEvent(quint32 type, const QByteArray &payload);
    void warnOnce(const QString &problem);

    Platform &m_platform;
    I3Session m_session;
    ProcessTable m_processes;
    QStringList m_names;
    qsizetype m_layoutCount = 0;
    RequestedChanges m_requests;
    quint64 m_lastActiveSpace = 0;
    bool m_warned = false;
};
