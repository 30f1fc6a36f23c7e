#pragma once

#include "desktops/DesktopSystem.h"
#include "desktops/gnome/GnomeShell.h"
#include "platform/linux/ProcessTable.h"

#include <functional>
#include <memory>

class Platform;

// Desktops of GNOME Shell, through the Shell extension of ours. Desktop N is workspace N - 1.
// With dynamic workspaces GNOME keeps one empty workspace at the end and drops empty ones
// elsewhere: a switch or move to a desktop past the last asks for the workspaces up to it,
// and the extension keeps them while Tovali fills them. Names live in GNOME's setting, where
// a desktop the layout leaves unnamed keeps the user's name.
class GnomeDesktops : public DesktopSystem {
    Q_OBJECT
public:
    GnomeDesktops(Platform &platform, std::unique_ptr<GnomeShell> shell);

    // The extension runs inside the Shell, which sees every window: Tovali sees them while the
    // extension is there. The user installs it from the setup checklist.
    bool isTrusted() override { return m_shell->isReachable(); }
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
    // The extension adds the workspaces a restore wants; they are the user's to see.
    bool makesDesktopsOnDemand() override { return false; }
    // A window opens on the active workspace.
    qint64 windowSettleMs() override { return 0; }

    bool tilesWindows() override { return false; }
    bool hasDesktopConditions() override { return false; }
    bool desktopsReorderByRecentUse() override { return false; }
    void fixDesktopOrder() override {}
    bool desktopShortcutsAvailable() override { return true; }
    QStringList desktopNames() override;
    void publishDesktopNames(const QStringList &names) override;
    const SystemWords &words() const override { return SystemWords::gnome(); }
    SystemNamePanel *namePanel() override { return &m_panel; }

    // How long a switch or a move may take to show in the Shell's answers.
    static constexpr qint64 requestTimeoutMs = 2000;
    // GNOME keeps at most this many workspaces.
    static constexpr qint64 maxDesktopNumber = 36;

private:
    // The Shell's own widgets look native and stay above full-screen windows, where a window
    // of the app's could do neither on Wayland.
    class ShellNamePanel : public SystemNamePanel {
    public:
        explicit ShellNamePanel(GnomeShell &shell) : m_shell(shell) {}
        bool show(const QString &title, const std::optional<QString> &subtitle) override
        {
            return m_shell.showPanel(title, subtitle.value_or(QString())) == ShellAnswer::done;
        }
        void hide() override { m_shell.hidePanel(); }

    private:
        GnomeShell &m_shell;
    };

    // Where a window is, if the Shell answered.
    struct WindowLookup {
        bool answered = false;
        std::optional<ShellWindow> window;
    };

    std::optional<QList<ShellWorkspace>> workspaces();
    WindowLookup findWindow(quint32 windowID);
    QList<quint64> spacesOf(const ShellWindow &window, qsizetype desktopCount) const;
    // Makes sure desktop number exists; whether it does.
    bool reach(qint64 number);
    // Sends a request that acts on desktop number, which is made when it is missing.
    ShellAnswer actOn(qint64 number, const std::function<ShellAnswer()> &request);
    void onActiveWorkspaceChanged(int index);
    void warnOnce();

    Platform &m_platform;
    std::unique_ptr<GnomeShell> m_shell;
    ProcessTable m_processes;
    ShellNamePanel m_panel{*m_shell};
    RequestedChanges m_requests;
    bool m_warned = false;
};
