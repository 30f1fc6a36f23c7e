/*
 * Turns the window manager's workspaces and window tree into desktops, spaces and windows. Lists
 * are not cached: the queries ask over the socket again through state() or treeWindows(), so two
 * calls in a row may see different moments. Switches and moves send a command, then wait on the
 * connection's events until a new answer shows the result, and finally name the workspace. Names
 * from the layout live in m_names, and m_layoutCount keeps the desktop count from falling below
 * what the layout needs. Events lead to renames and to change signals, and problems reach the user
 * through warnOnce().
 */
#include "desktops/i3ipc/I3Desktops.h"

#include "core/Console.h"
#include "core/SignalWait.h"
#include "platform/Platform.h"
#include "platform/linux/DesktopEntries.h"

#include <limits>

namespace {

bool isDesktopNumber(qint64 number)
{
    return number >= 1 && number <= I3Desktops::maxDesktopNumber;
}

// Desktop N is space N; another workspace is a space with the high bit on its container id.
quint64 spaceOf(const I3Workspace &workspace)
{
    // The high bit keeps the two kinds of id apart, as desktop numbers end at 100. Workspace
    // number 3 is space 3; number 250 with container id 12 is space 2^63 + 12.
    constexpr quint64 otherSpace = quint64(1) << 63;
    return isDesktopNumber(workspace.num) ? quint64(workspace.num) : otherSpace | workspace.conID;
}

// The id a window goes by: sway's container ids are small, i3's are addresses, too large for
// a window id, where the X11 window's id serves (i3 manages only X11 windows).
std::optional<quint32> windowID(const I3Window &window)
{
    // A container id of 94 is used as it is; one above 4294967295 gives way to the X11 id, and a
    // window without one has no id at all.
    if (window.conID <= std::numeric_limits<quint32>::max())
        return quint32(window.conID);
    return window.x11Window;
}

} // namespace

I3Desktops::I3Desktops(Platform &platform, I3Session session)
    : m_platform(platform)
    , m_session(std::move(session))
    , m_requests(platform.clock())
{
    // The connection is owned by m_session, so the plain pointer the lambda captures stays good as
    // long as this object. It is taken from the member because the parameter has been moved from.
    I3Connection *ipc = m_session.connection.get();
    connect(ipc, &I3Connection::event, this, &I3Desktops::onEvent);
    connect(ipc, &I3Connection::broken, this, [this, ipc] { warnOnce(ipc->error()); });
    // Taken at the start, so that a first workspace event that leaves the focus where it was does
    // not count as a change.
    m_lastActiveSpace = activeSpace();
}

// One warning per object: after the first problem, later ones stay silent even when they differ.
void I3Desktops::warnOnce(const QString &problem)
{
    if (m_warned)
        return;
    m_warned = true;
    Console::printError(QStringLiteral("tovali: ") + problem);
}

// Asks for the workspaces and derives the desktop count: the larger of the layout's count and the
// highest desktop number in use. With a layout of 4 and workspaces 1, 7 and 250 it is 7, since 250
// is no desktop. A missing answer and an unreadable one both give none, with different warnings.
std::optional<I3Desktops::State> I3Desktops::state()
{
    const auto answer = m_session.connection->request(IpcMessage::getWorkspaces);
    const auto workspaces = answer ? I3Tree::workspaces(*answer) : std::nullopt;
    if (!workspaces) {
        warnOnce(answer ? QStringLiteral("the window manager listed its workspaces in a form Tovali cannot read")
                        : m_session.connection->error());
        return std::nullopt;
    }
    State state{*workspaces, m_layoutCount};
    for (const I3Workspace &workspace : *workspaces) {
        if (isDesktopNumber(workspace.num))
            state.desktopCount = std::max<qsizetype>(state.desktopCount, workspace.num);
    }
    return state;
}

std::optional<QList<I3Window>> I3Desktops::treeWindows()
{
    const auto answer = m_session.connection->request(IpcMessage::getTree);
    auto windows = answer ? I3Tree::windows(*answer) : std::nullopt;
    if (!windows)
        warnOnce(answer ? QStringLiteral("the window manager sent a tree Tovali cannot read")
                        : m_session.connection->error());
    return windows;
}

// Gives 0 when there is no answer or no focused workspace. No desktop has that id, as they start
// at 1.
quint64 I3Desktops::activeSpace()
{
    const auto now = state();
    if (!now)
        return 0;
    for (const I3Workspace &workspace : now->workspaces) {
        if (workspace.focused)
            return spaceOf(workspace);
    }
    return 0;
}

// Workspaces of all outputs go into one display. Desktops come first and without gaps: if only 1
// and 3 exist, 2 is listed too, because switching to it would make it.
QList<DisplaySpaces> I3Desktops::allDisplaySpaces()
{
    const auto now = state();
    if (!now)
        return {};
    DisplaySpaces display;
    display.displayID = m_session.dialect == I3Commands::Dialect::sway ? QStringLiteral("sway") : QStringLiteral("i3");
    for (qint64 number = 1; number <= now->desktopCount; ++number)
        display.all.append({quint64(number), {}, false});
    // Named workspaces follow as spaces that are not desktops, as full-screen spaces are.
    for (const I3Workspace &workspace : now->workspaces) {
        if (!isDesktopNumber(workspace.num))
            display.all.append({spaceOf(workspace), {}, true});
        if (workspace.focused)
            display.currentID = spaceOf(workspace);
    }
    return {display};
}

std::optional<DisplaySpaces> I3Desktops::currentDisplay()
{
    const QList<DisplaySpaces> displays = allDisplaySpaces();
    if (displays.isEmpty())
        return std::nullopt;
    return displays.first();
}

std::optional<qint64> I3Desktops::currentDesktopNumber()
{
    const auto now = state();
    if (!now)
        return std::nullopt;
    for (const I3Workspace &workspace : now->workspaces) {
        if (workspace.focused && isDesktopNumber(workspace.num))
            return workspace.num;
    }
    return std::nullopt;
}

// A desktop's space id is its number, so once the range is checked no lookup is needed, and the
// workspace itself may not exist yet.
std::optional<quint64> I3Desktops::spaceForDesktop(qint64 number)
{
    if (number < 1 || number > desktopCount())
        return std::nullopt;
    return quint64(number);
}

qsizetype I3Desktops::desktopCount()
{
    const auto now = state();
    return now ? now->desktopCount : 0;
}

// A sticky window shows on whichever workspace is active, so it is given all desktops: with a
// count of 3, spaces 1, 2 and 3. Others have the one space of their workspace.
QList<quint64> I3Desktops::spacesOf(const I3Window &window, qsizetype desktopCount) const
{
    if (!window.sticky)
        return {spaceOf(window.workspace)};
    QList<quint64> spaces;
    for (qint64 number = 1; number <= desktopCount; ++number)
        spaces.append(quint64(number));
    return spaces;
}

QList<quint64> I3Desktops::spacesForWindow(quint32 windowID)
{
    const WindowLookup found = findWindow(windowID);
    return found.window ? spacesOf(*found.window, desktopCount()) : QList<quint64>();
}

// Joins three sources: the tree for windows, the workspaces for the desktop count that sticky
// windows need, and the desktop entries for app names. If either window manager request fails the
// list is empty, so an empty result does not prove that there are no windows.
QList<WindowInfo> I3Desktops::scanWindows(const std::optional<QSet<qint32>> &onlyProcesses)
{
    auto tree = treeWindows();
    const auto now = state();
    if (!tree || !now)
        return {};
    // A pid of 0 stands for unknown. The windows that lack one are gathered first, so that the X
    // server is asked about them in one batch; those it has no pid for stay at 0.
    if (m_session.x11Pids) {
        QList<quint32> unknown;
        for (const I3Window &window : std::as_const(*tree)) {
            if (window.pid == 0 && window.x11Window)
                unknown.append(*window.x11Window);
        }
        const QHash<quint32, qint32> pids = m_session.x11Pids(unknown);
        for (I3Window &window : *tree) {
            if (window.pid == 0 && window.x11Window)
                window.pid = pids.value(*window.x11Window);
        }
    }

    const qint32 ownPid = m_platform.processes().currentProcessID();
    const QList<DesktopEntry> entries = DesktopEntries::installed();
    TerminalFolders terminals(m_processes);
    QList<WindowInfo> windows;
    for (const I3Window &window : std::as_const(*tree)) {
        const auto id = windowID(window);
        // A window is left out when it has no usable id, when it belongs to this process, or when
        // a filter is given and lacks its pid. An unknown pid therefore fails a filter of real
        // process ids.
        if (!id || window.pid == ownPid || (onlyProcesses && !onlyProcesses->contains(window.pid)))
            continue;
        WindowInfo info;
        info.id = *id;
        info.pid = window.pid;
        info.title = window.title;
        info.bounds = window.bounds;
        info.spaces = spacesOf(window, now->desktopCount);
        // A Wayland app names itself; an X11 one by its class, as on any X server.
        const WindowApp app = window.appID.isEmpty() ? appOfWindow(entries, window.instance, window.className)
                                                     : appOfWindow(entries, window.appID, window.appID);
        info.bundleID = app.id;
        info.appName = app.name;
        if (app.isTerminal)
            info.document = terminals.shownBy(window.pid);
        windows.append(info);
    }
    return windows;
}

QSet<qint32> I3Desktops::processIDsForBundle(const QString &bundleID)
{
    return processIDsOf(scanWindows(std::nullopt), bundleID);
}

// Searches by the same id scanWindows hands out, so windowID() must stay the one rule for both.
// The answered flag separates a window that is gone from a request that failed, which
// moveWindowToDesktop() reports differently.
I3Desktops::WindowLookup I3Desktops::findWindow(quint32 id)
{
    const auto tree = treeWindows();
    if (!tree)
        return {};
    for (const I3Window &window : *tree) {
        if (windowID(window) == id)
            return {true, window};
    }
    return {true, std::nullopt};
}

// Sends one message that may hold several commands. False can mean that no answer came, which
// warns, or that the answer reports a failure, which does not.
bool I3Desktops::run(const QString &commands)
{
    Console::debug(QStringLiteral("run: ") + commands);
    const auto answer = m_session.connection->request(IpcMessage::runCommand, commands.toUtf8());
    if (!answer) {
        warnOnce(m_session.connection->error());
        return false;
    }
    return I3Tree::commandsSucceeded(*answer);
}

QCoro::Task<bool> I3Desktops::switchToDesktop(qint64 number)
{
    if (!isDesktopNumber(number))
        co_return false;
    // Checked before sending as well as while waiting. A desktop that already has the focus gets
    // no command, as i3 and sway can be set to jump back to the previous workspace when told to
    // switch to the current one.
    const auto focused = [this, number] { return currentDesktopNumber() == number; };
    if (!focused()) {
        // Begun before the command goes out and in scope through the wait, because onEvent() hands
        // desktop changes seen meanwhile to m_requests to classify.
        const auto request = m_requests.begin(number);
        if (!run(I3Commands::switchTo(number)))
            co_return false;
        // Both answer once the switch is done; a window manager that answers first is
        // waited for.
        if (!co_await waitUntil(m_platform.clock(), requestTimeoutMs, m_session.connection.get(),
                                &I3Connection::event, focused))
            co_return false;
    }
    // Naming comes last: a switch to an empty desktop makes its workspace, and before that there
    // is nothing to rename.
    nameDesktop(number);
    co_return true;
}

QCoro::Task<MoveResult> I3Desktops::moveWindowToDesktop(WindowInfo window, qint64 number)
{
    if (!isDesktopNumber(number))
        co_return MoveFailure::cannotSwitch;
    // A sticky window counts as arrived at any desktop, so it is neither moved nor waited for.
    const auto arrived = [number](const I3Window &found) { return found.sticky || found.workspace.num == number; };
    const WindowLookup before = findWindow(window.id);
    // Without an answer nothing is known about the window, so it is not reported as gone.
    if (!before.answered)
        co_return MoveFailure::didNotFollow;
    if (!before.window)
        co_return MoveFailure::windowGone;
    if (arrived(*before.window))
        co_return std::nullopt;

    // The answer may be a failure for a window that closed meanwhile: the tree tells.
    run(I3Commands::moveTo(before.window->conID, number));
    // Filled by the condition below and read after the wait, so the outcome rests on the last
    // lookup, also when time runs out.
    WindowLookup after;
    co_await waitUntil(m_platform.clock(), requestTimeoutMs, m_session.connection.get(), &I3Connection::event,
                       [this, id = window.id, &after, arrived] {
                           // The wait also ends when the window has vanished; otherwise a window
                           // closed during the move would hold it for the full timeout.
                           after = findWindow(id);
                           return after.answered && (!after.window || arrived(*after.window));
                       });
    // The order matters: only an answered lookup without a window means gone. A failed lookup has
    // no window either and falls to the next check.
    if (after.answered && !after.window)
        co_return MoveFailure::windowGone;
    if (!after.window || !arrived(*after.window))
        co_return MoveFailure::didNotFollow;
    nameDesktop(number);
    co_return std::nullopt;
}

QCoro::Task<qsizetype> I3Desktops::ensureDesktops(qsizetype wanted)
{
    // This can raise the count but not lower it, and stops at the maximum: with a count of 3,
    // wanting 2 leaves 3, wanting 5 gives 5 and wanting 150 gives 100. The value returned may be
    // higher, if a higher workspace exists, or 0 when the window manager does not answer.
    m_layoutCount = std::max(m_layoutCount, std::min<qsizetype>(wanted, maxDesktopNumber));
    co_return desktopCount();
}

QStringList I3Desktops::desktopNames()
{
    const std::optional<State> now = state();
    QStringList names;
    if (!now)
        return names;
    for (const I3Workspace &workspace : now->workspaces) {
        if (workspace.num < 1 || workspace.num > maxDesktopNumber)
            continue;
        // The list grows to reach each workspace's place, so their order does not matter and gaps
        // stay empty. Workspaces 1 and 4 give four names, the second and third empty. It ends at
        // the highest existing workspace, which may be short of desktopCount().
        while (names.size() < workspace.num)
            names.append(QString());
        // "2: Code" is Code; a workspace called by its number alone has no name of its own.
        const QString prefix = QString::number(workspace.num);
        // For workspace 2, "2:Code" also gives Code, while "2 Code" has no colon after the number
        // and is kept whole.
        QString name = workspace.name;
        if (name.startsWith(prefix + u':'))
            name = name.mid(prefix.size() + 1).trimmed();
        else if (name == prefix)
            name.clear();
        names[workspace.num - 1] = name;
    }
    return names;
}

void I3Desktops::publishDesktopNames(const QStringList &names)
{
    // Kept for workspaces made later, which get their names from onEvent() or nameDesktop(). The
    // count follows the new list, so it can drop below what ensureDesktops() had raised it to.
    m_names = names.mid(0, maxDesktopNumber);
    m_layoutCount = m_names.size();
    if (const auto now = state())
        writeNames(now->workspaces);
}

void I3Desktops::nameDesktop(qint64 number)
{
    // The index needs a number of at least 1, which both callers have checked. Desktops past the
    // end of the layout's names, or with an empty one, cost no request.
    if (number > m_names.size() || m_names[number - 1].isEmpty())
        return;
    if (const auto now = state())
        writeNames(now->workspaces, number);
}

// Compares each workspace's present name with the wanted one and sends the differences as one
// message. With Mail as the second name, a workspace "2" is renamed to "2: Mail", and one already
// called that gets no command, so repeated calls settle. The current names come from the caller's
// list, which must be fresh because i3 finds the workspace by that name.
void I3Desktops::writeNames(const QList<I3Workspace> &workspaces, std::optional<qint64> number)
{
    QStringList commands;
    for (const I3Workspace &workspace : workspaces) {
        if ((number && workspace.num != *number) || workspace.num < 1 || workspace.num > m_names.size())
            continue;
        // A desktop the layout leaves unnamed keeps the name the user gave it.
        const QString &name = m_names[workspace.num - 1];
        if (name.isEmpty())
            continue;
        const QString wanted = I3Commands::workspaceName(workspace.num, name, m_session.dialect);
        if (workspace.name != wanted)
            commands.append(I3Commands::rename(workspace.num, workspace.name, wanted, m_session.dialect));
    }
    if (!commands.isEmpty())
        run(commands.join(QStringLiteral("; ")));
}

// Runs from the event socket's notifier, yet may send requests and block for their answers, since
// those travel on the other socket. A rename sent from here brings an event of its own; it is no
// init and leaves a numbered workspace's space id as it was, so it does not set off another round.
void I3Desktops::onEvent(quint32 type, const QByteArray &payload)
{
    const QString change = I3Tree::eventChange(payload);
    if (type == IpcMessage::windowEvent) {
        if (change == u"new" || change == u"close" || change == u"move" || change == u"title")
            emit windowsChanged();
    } else if (type == IpcMessage::workspaceEvent) {
        // A workspace made by the user, or by a switch or move of ours, gets its name.
        if (change == u"init") {
            if (const auto made = I3Tree::eventWorkspace(payload))
                writeNames({*made});
        }
        // The focus is asked for afresh and compared with the last one seen, so several events for
        // one switch give one signal. The new value is stored before the signal goes out.
        const quint64 active = activeSpace();
        if (active != m_lastActiveSpace) {
            m_lastActiveSpace = active;
            emit activeDesktopChanged(m_requests.classify(currentDesktopNumber()));
        }
    } else if (type == IpcMessage::shutdownEvent) {
        warnOnce(QStringLiteral("the window manager is shutting down: its workspaces can't be read or changed"));
    }
}
