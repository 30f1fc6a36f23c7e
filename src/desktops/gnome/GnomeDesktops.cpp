/*
 * Presents GNOME Shell's workspaces as numbered desktops, translating between the Shell's indexes
 * from 0 and desktop numbers from 1, which serve as space ids too. Queries ask the Shell anew each
 * time; no list of workspaces or windows is kept. Switches and moves go through actOn(), which
 * makes a missing workspace and tries again, and then wait until a fresh query shows the result.
 * When the Shell does not answer, queries give empty or zero results, and the reason is printed
 * once.
 */
#include "desktops/gnome/GnomeDesktops.h"

#include "core/Console.h"
#include "core/SignalWait.h"
#include "platform/Platform.h"
#include "platform/linux/DesktopEntries.h"

namespace {

// Checked before a switch or move asks the Shell for anything; the upper bound also keeps the
// later conversions to int exact.
bool isDesktopNumber(qint64 number)
{
    return number >= 1 && number <= GnomeDesktops::maxDesktopNumber;
}

// None when no workspace is marked active, as in an empty list. An active workspace at index 2
// gives 3.
std::optional<qint64> activeNumber(const QList<ShellWorkspace> &workspaces)
{
    for (const ShellWorkspace &workspace : workspaces) {
        if (workspace.active)
            return workspace.index + 1;
    }
    return std::nullopt;
}

// The Shell names the app it ties a window to; a window it ties to none goes by its class,
// as on any X server.
WindowApp appOf(const QList<DesktopEntry> &entries, const ShellWindow &window)
{
    // An id without a matching desktop entry falls through to the window class, like a window
    // without an id.
    if (!window.appID.isEmpty()) {
        if (const auto entry = DesktopEntries::withID(window.appID))
            return {entry->id, entry->name, entry->isTerminal};
    }
    return appOfWindow(entries, window.wmClassInstance, window.wmClass);
}

} // namespace

// The shell must not be null: m_panel's initializer dereferences m_shell, which must therefore
// stay declared before it. Changes to the workspaces and windows are passed straight on, while a
// change of the active workspace is first classified against m_requests.
GnomeDesktops::GnomeDesktops(Platform &platform, std::unique_ptr<GnomeShell> shell)
    : m_platform(platform)
    , m_shell(std::move(shell))
    , m_requests(platform.clock())
{
    connect(m_shell.get(), &GnomeShell::activeWorkspaceChanged, this, &GnomeDesktops::onActiveWorkspaceChanged);
    connect(m_shell.get(), &GnomeShell::workspacesChanged, this, &DesktopSystem::desktopCountChanged);
    connect(m_shell.get(), &GnomeShell::windowsChanged, this, &DesktopSystem::windowsChanged);
}

// Silent after the first failure for the life of this object, even when a later one has another
// cause. The text is what error() holds at the time of the call.
void GnomeDesktops::warnOnce()
{
    if (m_warned)
        return;
    m_warned = true;
    Console::printError(QStringLiteral("tovali: ") + m_shell->error());
}

std::optional<QList<ShellWorkspace>> GnomeDesktops::workspaces()
{
    auto list = m_shell->workspaces();
    if (!list)
        warnOnce();
    return list;
}

// Desktops count from 1, so 0 can stand for an unknown one.
quint64 GnomeDesktops::activeSpace()
{
    return currentDesktopNumber().value_or(0);
}

// All workspaces are given as one display under a fixed id; the list is empty only when the Shell
// does not answer. Three workspaces with the second active give the ids 1, 2, 3 and currentID 2.
QList<DisplaySpaces> GnomeDesktops::allDisplaySpaces()
{
    const auto now = workspaces();
    if (!now)
        return {};
    DisplaySpaces display;
    display.displayID = QStringLiteral("gnome-shell");
    for (const ShellWorkspace &workspace : *now)
        display.all.append({quint64(workspace.index + 1), {}, false});
    display.currentID = activeNumber(*now).value_or(0);
    return {display};
}

std::optional<DisplaySpaces> GnomeDesktops::currentDisplay()
{
    const QList<DisplaySpaces> displays = allDisplaySpaces();
    if (displays.isEmpty())
        return std::nullopt;
    return displays.first();
}

std::optional<qint64> GnomeDesktops::currentDesktopNumber()
{
    const auto now = workspaces();
    return now ? activeNumber(*now) : std::nullopt;
}

std::optional<quint64> GnomeDesktops::spaceForDesktop(qint64 number)
{
    // Measured against the count right now: with 4 workspaces, 5 gives none. Without an answer the
    // count is 0 and no number passes.
    if (number < 1 || number > desktopCount())
        return std::nullopt;
    return quint64(number);
}

qsizetype GnomeDesktops::desktopCount()
{
    const auto now = workspaces();
    return now ? now->size() : 0;
}

// A window on every workspace belongs to each desktop: with a count of 3 it gets 1, 2, 3, while a
// window on workspace 1 gets just 2. The count is passed in so that a scan asks for it once, not
// per window.
QList<quint64> GnomeDesktops::spacesOf(const ShellWindow &window, qsizetype desktopCount) const
{
    if (!window.onAllWorkspaces)
        return {quint64(window.workspace + 1)};
    QList<quint64> spaces;
    for (qint64 number = 1; number <= desktopCount; ++number)
        spaces.append(quint64(number));
    return spaces;
}

QList<quint64> GnomeDesktops::spacesForWindow(quint32 windowID)
{
    const WindowLookup found = findWindow(windowID);
    return found.window ? spacesOf(*found.window, desktopCount()) : QList<quint64>();
}

QList<WindowInfo> GnomeDesktops::scanWindows(const std::optional<QSet<qint32>> &onlyProcesses)
{
    const auto listed = m_shell->windows();
    const qsizetype count = desktopCount();
    if (!listed) {
        warnOnce();
        return {};
    }
    const qint32 ownPid = m_platform.processes().currentProcessID();
    const QList<DesktopEntry> entries = DesktopEntries::installed();
    TerminalFolders terminals(m_processes);
    QList<WindowInfo> windows;
    for (const ShellWindow &window : *listed) {
        // Tovali's own windows are left out, and so are those with no workspace at all: their -1
        // would come out of spacesOf() as desktop 0.
        if (window.pid == ownPid || (onlyProcesses && !onlyProcesses->contains(window.pid))
            || (!window.onAllWorkspaces && window.workspace < 0))
            continue;
        WindowInfo info;
        info.id = window.id;
        info.pid = window.pid;
        info.title = window.title;
        info.spaces = spacesOf(window, count);
        const WindowApp app = appOf(entries, window);
        info.bundleID = app.id;
        info.appName = app.name;
        if (app.isTerminal)
            info.document = terminals.shownBy(window.pid);
        windows.append(info);
    }
    return windows;
}

QSet<qint32> GnomeDesktops::processIDsForBundle(const QString &bundleID)
{
    // Scans without a process filter, as the processes are what is being looked for.
    return processIDsOf(scanWindows(std::nullopt), bundleID);
}

// Keeps silence apart from absence: answered is false when the Shell said nothing, and true with
// no window when it listed its windows and this one was not there. A move reports the two
// differently.
GnomeDesktops::WindowLookup GnomeDesktops::findWindow(quint32 id)
{
    const auto listed = m_shell->windows();
    if (!listed) {
        warnOnce();
        return {};
    }
    for (const ShellWindow &window : *listed) {
        if (window.id == id)
            return {true, window};
    }
    return {true, std::nullopt};
}

bool GnomeDesktops::reach(qint64 number)
{
    const auto count = m_shell->ensureWorkspaces(int(number));
    if (!count)
        warnOnce();
    // The Shell may end up with fewer workspaces than asked for, so the count it reports decides.
    return count && *count >= number;
}

ShellAnswer GnomeDesktops::actOn(qint64 number, const std::function<ShellAnswer()> &request)
{
    // Most requests go to a workspace that exists: only a refused one asks for more.
    ShellAnswer answer = request();
    // Tried again once at most. With 3 workspaces, a switch to desktop 5 is refused, reach(5) asks
    // for five, and the same request is sent again. If they cannot be made, the first refusal
    // stands.
    if (answer == ShellAnswer::noSuchWorkspace && reach(number))
        answer = request();
    if (answer == ShellAnswer::noAnswer)
        warnOnce();
    return answer;
}

QCoro::Task<bool> GnomeDesktops::switchToDesktop(qint64 number)
{
    if (!isDesktopNumber(number))
        co_return false;
    const auto current = [this, number] { return currentDesktopNumber() == number; };
    // Nothing would change, so there would be no signal to wait for.
    if (current())
        co_return true;
    // Begun before the Shell is asked, since the signal it causes is classified against
    // m_requests; held until the coroutine ends, and so through the wait.
    const auto request = m_requests.begin(number);
    if (actOn(number, [this, number] { return m_shell->activateWorkspace(int(number - 1)); }) != ShellAnswer::done)
        co_return false;
    // An answer of done is not yet success: the Shell must also report the desktop as active
    // before the time runs out.
    co_return co_await waitUntil(m_platform.clock(), requestTimeoutMs, m_shell.get(),
                                 &GnomeShell::activeWorkspaceChanged, current);
}

// An empty result means the window arrived; otherwise it says why not.
QCoro::Task<MoveResult> GnomeDesktops::moveWindowToDesktop(WindowInfo window, qint64 number)
{
    if (!isDesktopNumber(number))
        co_return MoveFailure::cannotSwitch;
    const auto arrived = [number](const ShellWindow &found) {
        return found.onAllWorkspaces || found.workspace + 1 == number;
    };
    // The extension leaves a window where it is already, and one on every workspace.
    switch (actOn(number, [this, id = window.id, number] { return m_shell->moveWindow(id, int(number - 1)); })) {
    case ShellAnswer::done:
        break;
    case ShellAnswer::noSuchWindow:
        co_return MoveFailure::windowGone;
    case ShellAnswer::noSuchWorkspace:
        co_return MoveFailure::cannotSwitch;
    case ShellAnswer::noAnswer:
        co_return MoveFailure::didNotFollow;
    }
    // Lives in the coroutine's frame, so the condition below can write to it across the wait. The
    // checks after the wait read its last lookup instead of asking again.
    WindowLookup after;
    co_await waitUntil(m_platform.clock(), requestTimeoutMs, m_shell.get(), &GnomeShell::windowsChanged,
                       [this, id = window.id, &after, arrived] {
                           after = findWindow(id);
                           // A window that has closed ends the wait too, as it can no longer
                           // arrive.
                           return after.answered && (!after.window || arrived(*after.window));
                       });
    if (after.answered && !after.window)
        co_return MoveFailure::windowGone;
    if (!after.window || !arrived(*after.window))
        co_return MoveFailure::didNotFollow;
    co_return std::nullopt;
}

QCoro::Task<qsizetype> GnomeDesktops::ensureDesktops(qsizetype wanted)
{
    // Only ever adds desktops. A wish for 40 asks for 36, and the fresh count returned tells the
    // caller what there really is.
    if (wanted >= 1 && desktopCount() < wanted)
        reach(std::min<qint64>(wanted, maxDesktopNumber));
    co_return desktopCount();
}

QStringList GnomeDesktops::desktopNames()
{
    QStringList names = m_shell->workspaceNames().value_or(QStringList());
    const qsizetype count = desktopCount();
    // Gives one entry per desktop: two names with four desktops get two empty ones added, and
    // names beyond the last desktop are cut.
    names.resize(count);
    return names;
}

void GnomeDesktops::publishDesktopNames(const QStringList &names)
{
    // Names that cannot be read are not written over.
    const std::optional<QStringList> read = m_shell->workspaceNames();
    if (!read) {
        warnOnce();
        return;
    }
    const QStringList &before = *read;
    // Names past the end of the layout stay as well: A, B, C with a layout of an empty name and X
    // becomes A, X, C.
    QStringList after = before;
    const qsizetype count = std::min<qsizetype>(names.size(), maxDesktopNumber);
    if (after.size() < count)
        after.resize(count);
    // A desktop the layout leaves unnamed keeps the name the user gave it.
    for (qsizetype i = 0; i < count; ++i) {
        if (!names[i].isEmpty())
            after[i] = names[i];
    }
    // Takes off the padding added above, so that it does not pass for a change: A with a layout of
    // two empty names grows to two entries, shrinks back to A, and nothing is written.
    while (!after.isEmpty() && after.last().isEmpty())
        after.removeLast();
    if (after != before)
        m_shell->setWorkspaceNames(after);
    // The overview shows the layout's names alone, as Mission Control does.
    m_shell->setOverviewNames(names.mid(0, count));
}

void GnomeDesktops::onActiveWorkspaceChanged(int index)
{
    // The Shell's index counts from 0, while requests were begun with desktop numbers.
    emit activeDesktopChanged(m_requests.classify(index + 1));
}
