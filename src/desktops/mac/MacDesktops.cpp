/*
 * Answers questions about desktops and carries out changes by handing each to the part that does
 * the work. The parts are built once and share one scanner, one Mission Control driver and one
 * switcher. Switches and moves register with m_requests before they start, and each change of the
 * active space is classified there before it is emitted.
 */
#include "desktops/mac/MacDesktops.h"

#include "platform/mac/MacPlatform.h"

// Members are initialised in the order the header declares them, and later ones take earlier ones
// as arguments. m_scanner, m_missionControl and m_switcher must stay declared ahead of m_mover.
MacDesktops::MacDesktops(MacPlatform &platform, QString elementMemoFile)
    : m_platform(platform)
    , m_list(platform)
    , m_scanner(platform, std::move(elementMemoFile))
    , m_missionControl(platform)
    , m_switcher(platform, m_missionControl)
    , m_mover(platform, m_scanner, m_switcher, m_missionControl)
    , m_requests(platform.clock())
{
    connect(&platform.windowServer(), &WindowServer::activeSpaceDidChange, this,
            &MacDesktops::reportActiveDesktopChange);
    connect(&platform.windowServer(), &WindowServer::windowsDidChange, this,
            &DesktopSystem::windowsChanged);
}

bool MacDesktops::isTrusted() { return m_platform.accessibility().isProcessTrusted(); }
void MacDesktops::requestTrust() { m_platform.accessibility().promptForTrust(); }

quint64 MacDesktops::activeSpace() { return m_list.activeSpace(); }
QList<DisplaySpaces> MacDesktops::allDisplaySpaces() { return m_list.allDisplaySpaces(); }
std::optional<DisplaySpaces> MacDesktops::currentDisplay() { return m_list.currentDisplay(); }
std::optional<qint64> MacDesktops::currentDesktopNumber() { return m_list.currentDesktopNumber(); }
std::optional<quint64> MacDesktops::spaceForDesktop(qint64 number) { return m_list.spaceForDesktop(number); }
qsizetype MacDesktops::desktopCount() { return m_list.desktopCount(); }
QList<quint64> MacDesktops::spacesForWindow(quint32 windowID) { return m_list.spacesForWindow(windowID); }

QList<WindowInfo> MacDesktops::scanWindows(const std::optional<QSet<qint32>> &onlyProcesses)
{
    return m_scanner.scanWindows(onlyProcesses);
}

QSet<qint32> MacDesktops::processIDsForBundle(const QString &bundleID)
{
    return m_scanner.processIDsForBundle(bundleID);
}

void MacDesktops::reportActiveDesktopChange()
{
    // The number is read now, when the signal arrives, and may be none.
    emit activeDesktopChanged(m_requests.classify(currentDesktopNumber()));
}

QCoro::Task<bool> MacDesktops::switchToDesktop(qint64 number)
{
    // A named local stays in the coroutine's frame until the switch has finished; an unnamed
    // temporary would be gone before it began.
    const auto request = m_requests.begin(number);
    co_return co_await m_switcher.switchToDesktop(number, desktopSettleMs);
}

// The window is taken by value, since the coroutine can outlive the caller's argument.
QCoro::Task<MoveResult> MacDesktops::moveWindowToDesktop(WindowInfo window, qint64 number)
{
    // Holding a title bar, the mover steps through desktops and comes back.
    const auto request = m_requests.begin(std::nullopt);
    co_return co_await m_mover.moveWindowToDesktop(std::move(window), number);
}

QCoro::Task<qsizetype> MacDesktops::ensureDesktops(qsizetype wanted)
{
    // Not a coroutine itself: it passes on the task it gets.
    return m_missionControl.ensureDesktops(wanted);
}

qint64 MacDesktops::windowSettleMs()
{
    // A Mac animates new windows into place and reports their spaces after that.
    return 1200;
}

bool MacDesktops::desktopsReorderByRecentUse() { return m_list.desktopsReorderByRecentUse(); }
void MacDesktops::fixDesktopOrder() { m_list.fixDesktopOrder(); }
bool MacDesktops::desktopShortcutsAvailable() { return m_switcher.desktopShortcutsAvailable(); }
void MacDesktops::publishDesktopNames(const QStringList &) {}
