/*
 * Presents KWin's desktops as numbered spaces, where the number is a desktop's place in the
 * remembered order, not in KWin's. Operations fetch a fresh arrangement, which holds both orders
 * and translates between them. Windows come from script runs, and their string ids are mapped to
 * small numbers during a scan; asking for a window's spaces or moving it relies on that map. When
 * the peer fails, one warning is printed and the caller gets an empty or failed result. Changes of
 * the current desktop are compared with the last known one before they are announced.
 */
#include "desktops/kwin/KWinDesktops.h"

#include "core/Console.h"
#include "core/SignalWait.h"
#include "desktops/kwin/DesktopOrder.h"
#include "platform/Platform.h"
#include "platform/linux/DesktopEntries.h"

#include <QJsonArray>

namespace {

// On Wayland KWin knows the desktop entry of each window; an X11 window is known by its class,
// as on any X server.
WindowApp appOf(const QList<DesktopEntry> &entries, const KWinWindow &window)
{
    // A desktop file name that matches no installed entry is passed over, so the window can still
    // be recognised by its class.
    if (!window.desktopFile.isEmpty() && entryForWindowClass(entries, window.desktopFile, window.desktopFile))
        return appOfWindow(entries, window.desktopFile, window.desktopFile);
    return appOfWindow(entries, window.resourceName, window.resourceClass);
}

} // namespace

KWinDesktops::KWinDesktops(Platform &platform, std::unique_ptr<KWinPeer> peer, QString orderPath)
    : m_platform(platform)
    , m_peer(std::move(peer))
    , m_orderPath(std::move(orderPath))
    , m_remembered(m_orderPath.isEmpty() ? QStringList() : DesktopOrder::read(m_orderPath))
    , m_requests(platform.clock())
{
    connect(m_peer.get(), &KWinPeer::currentChanged, this, &KWinDesktops::onCurrentChanged);
    connect(m_peer.get(), &KWinPeer::desktopsChanged, this, &KWinDesktops::desktopCountChanged);
    connect(m_peer.get(), &KWinPeer::windowsChanged, this, &KWinDesktops::windowsChanged);
    // The first value onCurrentChanged compares with. Asking for it can run arrangement(), which
    // needs the remembered ids and may rewrite them, so it comes after the members are set up.
    m_lastActiveSpace = activeSpace();
}

void KWinDesktops::warnOnce(const QString &problem)
{
    // One warning for the object's whole life: later problems are not printed, even if they differ
    // from the first.
    if (m_warned)
        return;
    m_warned = true;
    Console::printError(QStringLiteral("tovali: ") + problem);
}

std::optional<qint64> KWinDesktops::Arrangement::numberOf(const QString &id) const
{
    for (qsizetype i = 0; i < numbered.size(); ++i) {
        // Numbers count from 1, so index 0 is desktop 1.
        if (numbered[i].id == id)
            return i + 1;
    }
    return std::nullopt;
}

QList<quint64> KWinDesktops::Arrangement::spacesOf(const KWinWindow &window) const
{
    QList<quint64> spaces;
    if (window.onAllDesktops) {
        for (qint64 number = 1; number <= numbered.size(); ++number)
            spaces.append(quint64(number));
        return spaces;
    }
    // A window names its desktops by their position in KWin's order, from 1. If that order is A,
    // B, C and the numbered one is C, A, B, position 1 means A, which is number 2.
    for (const qint64 position : window.desktops) {
        // The windows and the desktops are fetched separately, so a position may lie past the end
        // of this list; it is left out.
        if (position > kwinOrder.size())
            continue;
        if (const auto number = numberOf(kwinOrder[position - 1].id))
            spaces.append(quint64(*number));
    }
    return spaces;
}

KWinDesktops::Arrangement KWinDesktops::arrangement()
{
    const auto kwinOrder = m_peer->desktops();
    if (!kwinOrder) {
        warnOnce(m_peer->error());
        // An empty arrangement makes every number out of range for the callers, so they need no
        // error check of their own.
        return {};
    }
    Arrangement arranged{*kwinOrder, DesktopOrder::arrange(*kwinOrder, m_remembered)};
    QStringList ids;
    for (const KWinDesktop &desktop : std::as_const(arranged.numbered))
        ids.append(desktop.id);
    // Even a plain query may write the file, but only when the ids have changed. An empty list is
    // not stored, since it would forget the order. Without a path nothing is remembered, and
    // KWin's own order applies.
    if (ids != m_remembered && !ids.isEmpty() && !m_orderPath.isEmpty()) {
        // Updated before the write, so the new order holds for this session even if the file
        // cannot be saved.
        m_remembered = ids;
        if (const auto failed = DesktopOrder::write(m_orderPath, ids))
            Console::debug(QStringLiteral("cannot remember the desktops' order in %1: %2").arg(m_orderPath, *failed));
    }
    return arranged;
}

quint64 KWinDesktops::activeSpace()
{
    const auto number = currentDesktopNumber();
    // 0 means unknown, as real spaces start at 1.
    return number ? quint64(*number) : 0;
}

QList<DisplaySpaces> KWinDesktops::allDisplaySpaces()
{
    const Arrangement now = arrangement();
    if (now.numbered.isEmpty())
        return {};
    // All the desktops go under one display entry, whatever screens there are; a space's id is
    // simply its number.
    DisplaySpaces display;
    display.displayID = QStringLiteral("kwin");
    for (qsizetype i = 0; i < now.numbered.size(); ++i)
        display.all.append({quint64(i + 1), now.numbered[i].id, false});
    display.currentID = now.numberOf(m_peer->currentDesktop()).value_or(0);
    return {display};
}

std::optional<DisplaySpaces> KWinDesktops::currentDisplay()
{
    const QList<DisplaySpaces> displays = allDisplaySpaces();
    if (displays.isEmpty())
        return std::nullopt;
    return displays.first();
}

std::optional<qint64> KWinDesktops::currentDesktopNumber()
{
    const QString current = m_peer->currentDesktop();
    // Without a current id the desktop list is not fetched at all.
    return current.isEmpty() ? std::nullopt : arrangement().numberOf(current);
}

std::optional<quint64> KWinDesktops::spaceForDesktop(qint64 number)
{
    if (number < 1 || number > desktopCount())
        return std::nullopt;
    return quint64(number);
}

qsizetype KWinDesktops::desktopCount()
{
    return arrangement().numbered.size();
}

std::optional<QList<KWinWindow>> KWinDesktops::windows()
{
    // Started before the listing, so that windows coming or going after it are reported too.
    m_peer->watchWindows();
    const auto answer = m_peer->runScript({{"do", "list"}});
    if (!answer) {
        warnOnce(m_peer->error());
        return std::nullopt;
    }
    QList<KWinWindow> windows;
    for (const QJsonValue &value : answer->value(u"windows").toArray()) {
        // An entry that cannot be read is skipped without losing the rest.
        if (const auto window = KWinWindow::fromJson(value.toObject()))
            windows.append(*window);
    }
    return windows;
}

quint32 KWinDesktops::windowNumber(const QString &kwinID)
{
    auto known = m_windowNumbers.constFind(kwinID);
    if (known != m_windowNumbers.cend())
        return *known;
    // Entries are not removed, so size + 1 is unused, and a window keeps its number while this
    // object lives. The first gets 1, leaving 0 free. Both maps must be filled together, as moves
    // look the id up backwards.
    const quint32 number = quint32(m_windowNumbers.size() + 1);
    m_windowNumbers.insert(kwinID, number);
    m_kwinIDs.insert(number, kwinID);
    return number;
}

QList<quint64> KWinDesktops::spacesForWindow(quint32 windowID)
{
    const QString id = m_kwinIDs.value(windowID);
    // A number no scan has handed out gives an empty list without a script run.
    const auto found = id.isEmpty() ? std::nullopt : window(id);
    return found ? arrangement().spacesOf(*found) : QList<quint64>();
}

std::optional<KWinWindow> KWinDesktops::window(const QString &kwinID)
{
    // Finding one window costs a full listing, so loops over windows should use windows()
    // directly.
    const auto all = windows();
    if (!all)
        return std::nullopt;
    for (const KWinWindow &window : *all) {
        if (window.id == kwinID)
            return window;
    }
    return std::nullopt;
}

QList<WindowInfo> KWinDesktops::scanWindows(const std::optional<QSet<qint32>> &onlyProcesses)
{
    const auto all = windows();
    if (!all)
        return {};
    // Fetched once, so all windows of the scan are judged by the same numbering.
    const Arrangement now = arrangement();
    const qint32 ownPid = m_platform.processes().currentProcessID();
    const QList<DesktopEntry> entries = DesktopEntries::installed();
    TerminalFolders terminals(m_processes);
    QList<WindowInfo> scanned;
    for (const KWinWindow &window : *all) {
        // The program's own windows are left out even when its process is asked for.
        if (window.pid == ownPid || (onlyProcesses && !onlyProcesses->contains(window.pid)))
            continue;
        WindowInfo info;
        info.id = windowNumber(window.id);
        info.pid = window.pid;
        info.title = window.title;
        info.bounds = window.frame;
        info.spaces = now.spacesOf(window);
        // A window on no desktop known to this arrangement is not reported, though it has been
        // given its number.
        if (info.spaces.isEmpty())
            continue;
        const WindowApp app = appOf(entries, window);
        info.bundleID = app.id;
        info.appName = app.name;
        if (app.isTerminal)
            info.document = terminals.shownBy(window.pid);
        scanned.append(info);
    }
    return scanned;
}

QSet<qint32> KWinDesktops::processIDsForBundle(const QString &bundleID)
{
    // Scans without a process filter, since the app of a window is known only after it has been
    // matched to an entry.
    return processIDsOf(scanWindows(std::nullopt), bundleID);
}

QCoro::Task<bool> KWinDesktops::switchToDesktop(qint64 number)
{
    const Arrangement now = arrangement();
    if (number < 1 || number > now.numbered.size())
        co_return false;
    // The id is kept instead of the number, so the wait below still aims at the same desktop if
    // the order changes meanwhile.
    const QString target = now.numbered[number - 1].id;
    // KWin would announce no change for a switch to where it already is, so this returns before
    // any waiting.
    if (m_peer->currentDesktop() == target)
        co_return true;
    Console::debug(QStringLiteral("switch to desktop %1 (%2)").arg(number).arg(target));
    // Registered before KWin is asked, because the change may be signalled during the wait, and
    // onCurrentChanged classifies it through m_requests.
    const auto request = m_requests.begin(number);
    if (!m_peer->setCurrentDesktop(target)) {
        warnOnce(m_peer->error());
        co_return false;
    }
    // Not "co_return co_await": GCC 12 then destroys the frame's strings twice.
    const bool arrived = co_await waitUntil(m_platform.clock(), requestTimeoutMs, m_peer.get(),
                                            &KWinPeer::currentChanged,
                                            [this, &target] { return m_peer->currentDesktop() == target; });
    co_return arrived;
}

QCoro::Task<MoveResult> KWinDesktops::moveWindowToDesktop(WindowInfo window, qint64 number)
{
    const Arrangement now = arrangement();
    if (number < 1 || number > now.numbered.size())
        co_return MoveFailure::cannotSwitch;
    const QString id = m_kwinIDs.value(window.id);
    if (id.isEmpty())
        co_return MoveFailure::windowGone;
    // Translates back to KWin's position. With KWin's order A, B, C and the numbered order C, A,
    // B, number 1 is C, which is position 3.
    const qsizetype position = now.kwinOrder.indexOf(now.numbered[number - 1]) + 1;
    Console::debug(QStringLiteral("move window %1 to desktop %2 (KWin's %3)").arg(id).arg(number).arg(position));
    const auto answer = m_peer->runScript({{"do", "move"}, {"window", id}, {"desktop", position}});
    if (!answer) {
        warnOnce(m_peer->error());
        co_return MoveFailure::didNotFollow;
    }
    // The script did answer, but the window has closed since it was scanned.
    if (!answer->value(u"found").toBool())
        co_return MoveFailure::windowGone;
    const auto moved = KWinWindow::fromJson(answer->value(u"window").toObject());
    // The window's state after the move decides, read with the same arrangement that gave the
    // position. A window on all desktops passes for any number.
    if (!moved || !now.spacesOf(*moved).contains(quint64(number)))
        co_return MoveFailure::didNotFollow;
    co_return std::nullopt;
}

QCoro::Task<qsizetype> KWinDesktops::ensureDesktops(qsizetype wanted)
{
    qsizetype count = desktopCount();
    // New desktops come last in KWin's order, which makes them the next numbers.
    for (; count < wanted; ++count) {
        // With 3 desktops and 5 wanted, this creates positions 3 and 4, counted from 0, using the
        // fourth and fifth published names. Past the end of the names the desktop is created with
        // an empty one.
        const QString name = count < m_names.size() ? m_names[count] : QString();
        if (!m_peer->createDesktop(count, name)) {
            warnOnce(m_peer->error());
            break;
        }
    }
    // Counted again instead of returning the loop's count, so the result is what KWin really has.
    co_return desktopCount();
}

QStringList KWinDesktops::desktopNames()
{
    QStringList names;
    for (const KWinDesktop &desktop : arrangement().numbered)
        names.append(desktop.name);
    return names;
}

void KWinDesktops::publishDesktopNames(const QStringList &names)
{
    // Kept for ensureDesktops, which names desktops that do not exist yet.
    m_names = names;
    const Arrangement now = arrangement();
    for (qsizetype i = 0; i < std::min(names.size(), now.numbered.size()); ++i) {
        // A desktop the layout leaves unnamed keeps the name the user gave it.
        const KWinDesktop &desktop = now.numbered[i];
        // KWin is called only for a name that is set and differs, and one failed rename does not
        // stop the others.
        if (!names[i].isEmpty() && names[i] != desktop.name && !m_peer->setDesktopName(desktop.id, names[i]))
            warnOnce(m_peer->error());
    }
}

void KWinDesktops::onCurrentChanged()
{
    const quint64 active = activeSpace();
    // A signal that leaves the number unchanged is dropped. A current desktop that cannot be read
    // counts as 0, and so as a change.
    if (active != m_lastActiveSpace) {
        // Stored before emitting, so a change signalled while listeners run is compared with the
        // new desktop.
        m_lastActiveSpace = active;
        emit activeDesktopChanged(m_requests.classify(currentDesktopNumber()));
    }
}
