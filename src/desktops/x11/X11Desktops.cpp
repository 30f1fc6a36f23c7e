/*
 * Answers questions about desktops and windows from fresh EWMH reads, and changes them by asking
 * the window manager and watching for the result. Callers count desktops from 1, EWMH counts from
 * 0, and space ids also carry the screen; the conversions happen here. Each of the three changing
 * coroutines sends one request, then reads the state again on property changes until it fits or
 * the time is up. The same property changes drive this class's signals, with m_clients separating
 * client windows from roots and m_lastActiveSpace filtering repeats.
 */
#include "desktops/x11/X11Desktops.h"

#include "core/Console.h"
#include "core/SignalWait.h"
#include "desktops/x11/EwmhRequests.h"
#include "desktops/x11/EwmhValues.h"
#include "platform/Platform.h"

namespace {

// "host:display.screen", whatever screen the display name itself names.
QString displayID(const QString &displayName, int screen)
{
    // The search starts at the last colon, so dots in a host name don't count: "my.host:1.0" with
    // screen 1 becomes "my.host:1.1", and ":1" becomes ":1.1".
    const qsizetype dot = displayName.indexOf(u'.', displayName.lastIndexOf(u':'));
    return (dot < 0 ? displayName : displayName.left(dot)) + u'.' + QString::number(screen);
}

} // namespace

// The scan keeps a reference to the connection, so m_x must be set before m_scan and stay alive as
// long as it. The scan gets our own process id to leave our windows out.
X11Desktops::X11Desktops(Platform &platform, std::unique_ptr<X11Connection> connection)
    : m_platform(platform)
    , m_x(std::move(connection))
    , m_scan(*m_x, platform.processes().currentProcessID())
    , m_requests(platform.clock())
{
    connect(m_x.get(), &X11Connection::propertyChanged, this, &X11Desktops::onPropertyChanged);
    // managedScreens() can notice the same loss on its own; both use one flag, so the user reads a
    // single message.
    connect(m_x.get(), &X11Connection::broken, this, [this] {
        warnOnce(m_warnedConnectionLost, QStringLiteral("lost the connection to the X display ") + m_x->displayName());
    });
    // The starting point for onPropertyChanged(). Without it, the first repeated write of the
    // current desktop would be reported as a switch.
    m_lastActiveSpace = activeSpace();
}

// Each kind of problem has its own flag, which is not cleared here, so a problem that comes back
// stays silent.
void X11Desktops::warnOnce(bool &warned, const QString &problem)
{
    if (warned)
        return;
    warned = true;
    Console::printError(QStringLiteral("tovali: ") + problem);
}

QList<ScreenDesktops> X11Desktops::managedScreens()
{
    QList<ScreenDesktops> screens;
    // Screens without usable desktops are left out, so a position in the result is not a screen
    // number; use the screen field.
    for (int screen = 0; screen < m_x->screenCount(); ++screen) {
        if (const auto desktops = EwmhState::desktops(*m_x, screen))
            screens.append(*desktops);
    }
    // Tested first because on a lost connection everything reads as empty, which would otherwise
    // be reported as a missing window manager.
    if (m_x->isBroken()) {
        warnOnce(m_warnedConnectionLost, QStringLiteral("lost the connection to the X display ") + m_x->displayName());
    } else if (screens.isEmpty()) {
        const QString problem = EwmhState::desktopsProblem(*m_x, m_x->defaultScreen());
        if (!problem.isEmpty())
            warnOnce(m_warnedBrokenDesktops, problem);
        else
            warnOnce(m_warnedWindowManagerGone,
                     QStringLiteral("no window manager runs on the X display %1 any more: its desktops "
                                    "can't be read or changed")
                         .arg(m_x->displayName()));
    }
    return screens;
}

// Prefers the default screen of the display and falls back to the first managed one. The methods
// that take or give a desktop number all count on this screen.
std::optional<ScreenDesktops> X11Desktops::currentScreen()
{
    const QList<ScreenDesktops> screens = managedScreens();
    for (const ScreenDesktops &screen : screens) {
        if (screen.screen == m_x->defaultScreen())
            return screen;
    }
    if (screens.isEmpty())
        return std::nullopt;
    return screens.first();
}

quint64 X11Desktops::activeSpace()
{
    const auto screen = currentScreen();
    // 0 means no active space, as space ids start at 1.
    return screen ? Ewmh::spaceID(screen->screen, screen->current) : 0;
}

QList<DisplaySpaces> X11Desktops::allDisplaySpaces()
{
    QList<DisplaySpaces> displays;
    for (const ScreenDesktops &screen : managedScreens()) {
        DisplaySpaces display;
        display.displayID = displayID(m_x->displayName(), screen.screen);
        for (quint32 desktop = 0; desktop < screen.count; ++desktop)
            display.all.append({Ewmh::spaceID(screen.screen, desktop), {}, false});
        display.currentID = Ewmh::spaceID(screen.screen, screen.current);
        displays.append(display);
    }
    return displays;
}

std::optional<DisplaySpaces> X11Desktops::currentDisplay()
{
    return displayShowing(activeSpace(), allDisplaySpaces());
}

std::optional<qint64> X11Desktops::currentDesktopNumber()
{
    const auto screen = currentScreen();
    // A current index outside the count gets no number. With 4 desktops, index 3 is desktop 4 and
    // index 4 is none.
    if (!screen || screen->current >= screen->count)
        return std::nullopt;
    return qint64(screen->current) + 1;
}

std::optional<quint64> X11Desktops::spaceForDesktop(qint64 number)
{
    const auto screen = currentScreen();
    // The range is checked in 64 bits before the number is narrowed, so a huge or negative one
    // can't wrap into a valid index. Desktop 3 on screen 0 is index 2 and space 3.
    if (!screen || number < 1 || number > qint64(screen->count))
        return std::nullopt;
    return Ewmh::spaceID(screen->screen, quint32(number - 1));
}

qsizetype X11Desktops::desktopCount()
{
    const auto screen = currentScreen();
    return screen ? qsizetype(screen->count) : 0;
}

QList<quint64> X11Desktops::spacesForWindow(quint32 windowID)
{
    const WindowPlace place = EwmhState::windowPlace(*m_x, windowID);
    // A window that is gone and one without a desktop property both belong to no space.
    if (!place.exists || !place.desktop)
        return {};
    // The root tells which screen's count applies. A window on a screen that isn't managed has no
    // spaces.
    for (const ScreenDesktops &screen : managedScreens()) {
        if (m_x->root(screen.screen) == place.root)
            return Ewmh::windowSpaces(screen.screen, *place.desktop, screen.count);
    }
    return {};
}

QList<WindowInfo> X11Desktops::scanWindows(const std::optional<QSet<qint32>> &onlyProcesses)
{
    return m_scan.scan(managedScreens(), onlyProcesses);
}

QSet<qint32> X11Desktops::processIDsForBundle(const QString &bundleID)
{
    return processIDsOf(scanWindows(std::nullopt), bundleID);
}

QCoro::Task<bool> X11Desktops::switchToDesktop(qint64 number)
{
    const auto screen = currentScreen();
    if (!screen || number < 1 || number > qint64(screen->count))
        co_return false;
    const int index = screen->screen;
    const quint32 target = quint32(number - 1);
    // Asking for the desktop already shown may change no property, and the wait would then run to
    // its timeout.
    if (screen->current == target)
        co_return true;
    Console::debug(QStringLiteral("switch to desktop %1 from %2").arg(number).arg(screen->current + 1));
    // The window manager's property change may reach us after this returns.
    const auto request = m_requests.begin(number);
    // onPropertyChanged() classifies the switch with m_requests, so the request has to be recorded
    // there before it is sent.
    EwmhRequests::showDesktop(*m_x, index, target);
    // Events are handed out from the event loop only, so the change can't be signalled between the
    // send above and this wait.
    co_return co_await waitUntil(m_platform.clock(), requestTimeoutMs, m_x.get(), &X11Connection::propertyChanged,
                                 [this, index, target] {
                                     // The screen is read again each time. If its window manager
                                     // goes away there is no value, and the condition stays false.
                                     const auto now = EwmhState::desktops(*m_x, index);
                                     return now && now->current == target;
                                 });
}

QCoro::Task<MoveResult> X11Desktops::moveWindowToDesktop(WindowInfo window, qint64 number)
{
    const auto screen = currentScreen();
    if (!screen || number < 1 || number > qint64(screen->count))
        co_return MoveFailure::cannotSwitch;
    const xcb_window_t id = window.id;
    const quint32 target = quint32(number - 1);
    // A window on all desktops counts as arrived. A window without a desktop property compares
    // unequal to both values.
    const auto arrived = [target](const WindowPlace &place) {
        return place.desktop == target || place.desktop == Ewmh::allDesktops;
    };
    const WindowPlace before = EwmhState::windowPlace(*m_x, id);
    if (!before.exists)
        co_return MoveFailure::windowGone;
    // Success is the empty result. Nothing is sent for a window already there, since no change
    // might follow to end the wait.
    if (arrived(before))
        co_return std::nullopt;

    Console::debug(QStringLiteral("move window %1 to desktop %2").arg(id).arg(number));
    // The desktop of a window is a property of the window itself, which the root watches don't
    // cover. The watch is queued ahead of the move, and the flush in moveWindow() sends both in
    // that order.
    m_x->watch(id, true);
    EwmhRequests::moveWindow(*m_x, screen->screen, id, target);
    // A window that closes leaves the client list, which wakes the wait too.
    co_await waitUntil(m_platform.clock(), requestTimeoutMs, m_x.get(), &X11Connection::propertyChanged,
                       [this, id, arrived] {
                           const WindowPlace place = EwmhState::windowPlace(*m_x, id);
                           return !place.exists || arrived(place);
                       });
    // The wait's own result is not used: whether it ended by a change or by the timeout, this last
    // read decides.
    const WindowPlace after = EwmhState::windowPlace(*m_x, id);
    // A window in m_clients is watched for onPropertyChanged() as well, and switching the watch
    // off here would silence those changes.
    if (after.exists && !m_clients.contains(id))
        m_x->watch(id, false);
    if (!after.exists)
        co_return MoveFailure::windowGone;
    // Tested after the window's existence, because a closed window has no desktop and would pass
    // for one that stayed behind.
    if (!arrived(after))
        co_return MoveFailure::didNotFollow;
    co_return std::nullopt;
}

QCoro::Task<qsizetype> X11Desktops::ensureDesktops(qsizetype wanted)
{
    const auto screen = currentScreen();
    if (!screen)
        co_return 0;
    // Desktops are never removed here. A wanted count of 0 or less also ends at this test, so the
    // cast below sees positive numbers only.
    if (qsizetype(screen->count) >= wanted)
        co_return qsizetype(screen->count);
    const int index = screen->screen;
    EwmhRequests::setDesktopCount(*m_x, index, quint32(wanted));
    co_await waitUntil(m_platform.clock(), requestTimeoutMs, m_x.get(), &X11Connection::propertyChanged,
                       [this, index, wanted] {
                           const auto now = EwmhState::desktops(*m_x, index);
                           return now && qsizetype(now->count) >= wanted;
                       });
    // Counted anew, so the caller learns what the window manager granted: with 4 desktops, 6
    // wanted and the request ignored, this gives 4 after the timeout.
    co_return desktopCount();
}

QStringList X11Desktops::desktopNames()
{
    const auto screen = currentScreen();
    return screen ? EwmhState::desktopNames(*m_x, screen->screen) : QStringList();
}

void X11Desktops::publishDesktopNames(const QStringList &names)
{
    const auto screen = currentScreen();
    if (!screen)
        return;
    const QStringList existing = EwmhState::desktopNames(*m_x, screen->screen);
    const QStringList merged = Ewmh::mergedDesktopNames(existing, names);
    // An unchanged list is not written, which spares the other clients watching the root a
    // pointless notification.
    if (merged != existing)
        EwmhRequests::setDesktopNames(*m_x, screen->screen, merged);
}

void X11Desktops::watchClients(int screen)
{
    const QList<xcb_window_t> listed = EwmhState::clientList(*m_x, screen);
    QSet<xcb_window_t> clients(listed.cbegin(), listed.cend());
    // Only windows missing from the previous set need the request; the others are watched already.
    for (const xcb_window_t window : std::as_const(clients)) {
        if (!m_clients.contains(window))
            m_x->watch(window, true);
    }
    m_clients = std::move(clients);
    // watch() only queues its requests, and no reply is awaited after them that would send them
    // along.
    m_x->flush();
}

void X11Desktops::onPropertyChanged(xcb_window_t window, xcb_atom_t property)
{
    const xcb_ewmh_connection_t &atoms = m_x->ewmh();
    // Client windows are handled completely in this branch; the root properties below are never
    // compared for them.
    if (m_clients.contains(window)) {
        // What decides whether and how a scan lists the window; titles change too often.
        for (const xcb_atom_t shaping : {atoms._NET_WM_DESKTOP, atoms._NET_FRAME_EXTENTS, atoms._NET_WM_PID,
                                         atoms._NET_WM_WINDOW_TYPE, xcb_atom_t(XCB_ATOM_WM_CLASS)}) {
            if (property == shaping) {
                emit windowsChanged();
                return;
            }
        }
        return;
    }
    // Other windows can report here too, such as one moveWindowToDesktop() watches for the length
    // of a move. That wait listens to the connection itself, so nothing is lost by returning.
    const auto screen = m_x->screenOfRoot(window);
    if (!screen)
        return;
    if (property == m_x->ewmh()._NET_CLIENT_LIST) {
        // New clients are watched before listeners are told, so their later changes are reported
        // as well.
        watchClients(*screen);
        emit windowsChanged();
    } else if (property == m_x->ewmh()._NET_NUMBER_OF_DESKTOPS) {
        emit desktopCountChanged();
    } else if (property == m_x->ewmh()._NET_CURRENT_DESKTOP) {
        // Window managers may write the same desktop again; watchers hear of real changes.
        const quint64 active = activeSpace();
        // A second write of desktop 2 gives the same space id and no signal. Losing the window
        // manager turns the id into 0, which counts as a change.
        if (active != m_lastActiveSpace) {
            // Stored before the signal, so a listener that causes another pass through here
            // compares with the new value.
            m_lastActiveSpace = active;
            emit activeDesktopChanged(m_requests.classify(currentDesktopNumber()));
        }
    }
}
