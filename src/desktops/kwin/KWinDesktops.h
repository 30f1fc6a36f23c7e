#pragma once

#include "desktops/DesktopSystem.h"
#include "desktops/kwin/KWinPeer.h"
#include "desktops/kwin/KWinWindow.h"
#include "platform/linux/ProcessTable.h"

#include <QHash>

#include <memory>

class Platform;

// KWin's virtual desktops (on Wayland and X11) through its desktop manager, and the windows on
// them through Tovali's KWin script. Desktop N is the KWin desktop last matched with N (see
// DesktopOrder), remembered in orderPath between runs; the layout's names become the
// desktops' own, which Plasma's pager shows.
class KWinDesktops : public DesktopSystem {
    Q_OBJECT
public:
    // orderPath: where the desktops' order is remembered; empty remembers nothing.
    KWinDesktops(Platform &platform, std::unique_ptr<KWinPeer> peer, QString orderPath);

    // KWin's D-Bus is open to the user's programs.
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
    // KWin opens a window on the current desktop.
    qint64 windowSettleMs() override { return 0; }

    bool tilesWindows() override { return false; }
    bool hasDesktopConditions() override { return false; }
    bool desktopsReorderByRecentUse() override { return false; }
    void fixDesktopOrder() override {}
    bool desktopShortcutsAvailable() override { return true; }
    void publishDesktopNames(const QStringList &names) override;
    QStringList desktopNames() override;
    const SystemWords &words() const override { return SystemWords::linuxDesktop(); }

    // How long a change KWin made may take to show in its answers.
    static constexpr qint64 requestTimeoutMs = 2000;

private:
    struct Arrangement {
        QList<KWinDesktop> kwinOrder;
        // Desktop N is numbered[N - 1].
        QList<KWinDesktop> numbered;

        std::optional<qint64> numberOf(const QString &id) const;
        // The desktops a window shows on, as spaces (Tovali's desktop numbers).
        QList<quint64> spacesOf(const KWinWindow &window) const;
    };

    // KWin's desktops, numbered; empty when KWin does not answer. Remembers the numbering.
    Arrangement arrangement();
    std::optional<QList<KWinWindow>> windows();
    std::optional<KWinWindow> window(const QString &kwinID);
    // The small number Tovali knows a KWin window by, for as long as it runs.
    quint32 windowNumber(const QString &kwinID);
    void onCurrentChanged();
    void warnOnce(const QString &problem);

    Platform &m_platform;
    std::unique_ptr<KWinPeer> m_peer;
    QString m_orderPath;
    QStringList m_remembered;
    ProcessTable m_processes;
    QStringList m_names;
    QHash<QString, quint32> m_windowNumbers;
    QHash<quint32, QString> m_kwinIDs;
    RequestedChanges m_requests;
    quint64 m_lastActiveSpace = 0;
    bool m_warned = false;
};
