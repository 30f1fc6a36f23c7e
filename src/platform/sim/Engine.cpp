/*
 * Keeps a simulated world of displays, spaces, windows, apps and processes, and answers and
 * changes it. A Session holds the lock; changes made meanwhile only set flags, and the end of the
 * outermost Session releases the lock and calls the observers. The lookups and adopt,
 * setCurrentSpace and their like open no Session themselves. Windows and apps are found through
 * index tables that point into the world's lists, and the window tables are checked against the
 * list on use.
 */
#include "platform/sim/Engine.h"

#include "core/Clock.h"
#include "platform/sim/WorldRules.h"

#include <QDir>
#include <QSet>

#include <algorithm>

namespace sim {

namespace {

// A process id that no process of the world uses.
qint32 unusedPid(const World &world, qint32 from, qint32 alsoAvoid = 0)
{
    qint32 pid = from;
    while (pid == alsoAvoid || findProcess(world, pid))
        ++pid;
    return pid;
}

} // namespace

Engine::Engine(World initial, std::unique_ptr<Clock> clock, VirtualClock *virtualClock)
    : world(std::move(initial))
    , m_clock(std::move(clock))
    , m_virtualClock(virtualClock)
{
    // The engine's own pid is settled first so that the Dock's search can avoid it. If a process
    // already has pid 399, the Dock tries 400 next.
    m_ownPid = unusedPid(world, 90000);
    m_dockPid = unusedPid(world, 399, m_ownPid);
    if (!world.displays.isEmpty())
        mouse = world.displays.first().frame.center();
    indexApps();
    if (world.missionControlShown)
        m_missionControl = MissionControlState::open;
}

Engine::~Engine() = default;

Engine::Session::Session(const Engine &engine, const char *kind)
    : m_engine(const_cast<Engine &>(engine))
    , m_lock(m_engine.m_mutex)
{
    // The lock is taken before this body runs, so depth and call counts change only under it. A
    // null kind opens a session that counts as no call.
    ++m_engine.m_sessionDepth;
    if (kind)
        ++m_engine.callCounts[QString::fromLatin1(kind)];
}

Engine::Session::~Session()
{
    if (--m_engine.m_sessionDepth > 0)
        return;
    // Flags and callback are taken out while the lock is still held, then it is released, so
    // observers run without it. Several changes of one sort within a session lead to a single
    // notice.
    const bool activeSpaceChanged = std::exchange(m_engine.m_activeSpaceChanged, false);
    const bool windowsChanged = std::exchange(m_engine.m_windowsChanged, false);
    const auto onWorldChanged = m_engine.changedSinceLastLook() ? m_engine.m_onWorldChanged : nullptr;
    m_lock.unlock();
    if (activeSpaceChanged && m_engine.onActiveSpaceChanged)
        m_engine.onActiveSpaceChanged();
    if (windowsChanged && m_engine.onWindowsChanged)
        m_engine.onWindowsChanged();
    if (onWorldChanged)
        onWorldChanged();
}

void Engine::reportWorldChanges(std::function<void()> onChanged)
{
    Session session(*this, nullptr);
    m_onWorldChanged = std::move(onChanged);
    // The present world becomes the baseline, so only later differences are reported.
    m_lookedAt = world;
}

bool Engine::changedSinceLastLook()
{
    // The comparison is with the world as last reported, so a change undone before the outermost
    // session ends goes unnoticed. Without an observer the comparison is skipped.
    if (!m_onWorldChanged || world == m_lookedAt)
        return false;
    m_lookedAt = world;
    return true;
}

void Engine::adopt(World other)
{
    const World previous = std::exchange(world, std::move(other));
    if (world.activeSpace != previous.activeSpace) {
        m_activeSpaceChanged = true;
        m_frontmostOverride.reset();
    }
    // Only the set of ids counts: windows that were moved, renamed or reordered don't raise the
    // flag.
    const auto ids = [](const World &w) {
        QSet<quint32> ids;
        for (const Window &window : w.windows)
            ids.insert(window.id);
        return ids;
    };
    if (ids(world) != ids(previous))
        m_windowsChanged = true;
    // No list has size -1, so the next window lookup rebuilds the tables even if the new world has
    // as many windows as the old.
    m_indexedWindows = -1;
    indexApps();
    // The previous flag is put back first, so that opening or closing starts from the state the
    // engine was in and makes the change itself.
    const bool shown = std::exchange(world.missionControlShown, previous.missionControlShown);
    if (shown)
        openMissionControl();
    else
        closeMissionControl();
}

World Engine::worldAsOfNow() const
{
    Session session(*this, nullptr);
    // The clock's time goes into the copy only; the stored world keeps its own value.
    World now = world;
    now.now = m_clock->now();
    return now;
}

void Engine::after(qint64 ms, std::function<void()> fn)
{
    // The function runs in a Session of its own, so its changes are locked and announced like
    // others.
    m_clock->callAfter(ms, [this, fn = std::move(fn)] {
        Session session(*this, nullptr);
        fn();
    });
}

void Engine::indexWindows()
{
    m_windowAt.clear();
    m_windowWithElement.clear();
    // Back to front, so that the frontmost of two windows with one key wins, as a walk finds it.
    for (qsizetype i = world.windows.size() - 1; i >= 0; --i) {
        const Window &window = world.windows[i];
        m_windowAt.insert(window.id, i);
        // Windows without ax stay out of this table, so a lookup by element can't return them.
        if (window.ax)
            m_windowWithElement.insert({windowPid(window), window.axElement}, i);
    }
    m_indexedWindows = world.windows.size();
}

// Checks a table hit against the window itself, since reordering the list leaves the tables stale.
// With windows 5, 7, 9 indexed, bringing 7 forward gives 7, 5, 9; slot 1 now holds 5, so the
// tables are rebuilt and 7 is found in slot 0. A key that is absent while the count is unchanged
// gives null without a rebuild, so code that swaps windows but keeps their number must reset
// m_indexedWindows, as adopt does.
template <typename Key, typename Fits>
Window *Engine::indexed(const QHash<Key, qsizetype> &index, const Key &key, Fits fits)
{
    const auto lookUp = [&]() -> Window * {
        const auto at = index.constFind(key);
        if (at == index.constEnd() || *at >= world.windows.size() || !fits(world.windows[*at]))
            return nullptr;
        return &world.windows[*at];
    };
    if (m_indexedWindows == world.windows.size()) {
        if (Window *found = lookUp())
            return found;
        if (!index.contains(key))
            return nullptr;
    }
    indexWindows();
    return lookUp();
}

// The pointer leads into world.windows and holds only until that list is changed or reordered.
Window *Engine::windowWithID(quint32 id)
{
    return indexed(m_windowAt, id, [&](const Window &window) { return window.id == id; });
}

const Window *Engine::windowWithElement(qint32 pid, quint64 elementID)
{
    return indexed(m_windowWithElement, std::pair{pid, elementID}, [&](const Window &window) {
        return window.ax && windowPid(window) == pid && window.axElement == elementID;
    });
}

void Engine::indexApps()
{
    m_appAtPath.clear();
    // The first app of a location wins, as a walk through the list would find it.
    for (qsizetype i = world.apps.size() - 1; i >= 0; --i)
        m_appAtPath.insert(QDir::cleanPath(world.apps[i].path), i);
}

// Both sides are cleaned, so a trailing slash or doubled separator in the path makes no
// difference.
const App *Engine::appAtPath(const QString &path)
{
    const auto at = m_appAtPath.constFind(QDir::cleanPath(path));
    return at == m_appAtPath.constEnd() ? nullptr : &world.apps[*at];
}

void Engine::journal(const QString &line)
{
    world.journal.append(line);
}

// Prefers the display now showing the active space, then one that merely contains it, then the
// first. Null only when there are no displays.
Display *Engine::activeDisplay()
{
    for (Display &display : world.displays)
        if (display.current == world.activeSpace)
            return &display;
    const int index = displayIndexOf(world.activeSpace);
    if (index >= 0)
        return &world.displays[index];
    return world.displays.isEmpty() ? nullptr : &world.displays.first();
}

int Engine::displayIndexOf(quint64 spaceID) const
{
    for (int i = 0; i < world.displays.size(); ++i)
        for (const Space &space : world.displays[i].spaces)
            if (space.id == spaceID)
                return i;
    return -1;
}

// Fullscreen spaces get no number and don't advance the count: desktop, fullscreen, desktop gives
// 1, 0, 2. An id not on this display also gives 0.
int Engine::desktopNumber(const Display &display, quint64 spaceID) const
{
    int number = 0;
    for (const Space &space : display.spaces) {
        if (space.isFullscreen())
            continue;
        ++number;
        if (space.id == spaceID)
            return number;
    }
    return 0;
}

// The index must be valid, as it isn't checked. Showing the space that is already active raises no
// notice and keeps the frontmost app.
void Engine::setCurrentSpace(int displayIndex, quint64 spaceID)
{
    world.displays[displayIndex].current = spaceID;
    if (world.activeSpace == spaceID)
        return;
    world.activeSpace = spaceID;
    m_frontmostOverride.reset();
    m_activeSpaceChanged = true;
    // A window held by its title bar goes along to the new desktop.
    if (m_grab && m_grab->moved)
        if (Window *held = windowWithID(m_grab->windowID))
            moveWindowToSpace(*held, spaceID);
}

void Engine::moveWindowToSpace(Window &window, quint64 spaceID)
{
    // A window already on just this space is left alone, so the journal records real moves only.
    // One on several spaces ends up on the target alone.
    if (window.spaces == QList<quint64>{spaceID})
        return;
    const QString from = window.spaces.isEmpty() ? QStringLiteral("no space")
                                                 : QStringLiteral("space %1").arg(window.spaces.first());
    window.spaces = {spaceID};
    journal(QStringLiteral("move %1 from %2 to space %3").arg(describe(window), from).arg(spaceID));
}

quint64 Engine::addSpace(int displayIndex)
{
    const quint64 id = nextSpaceID(world.displays);
    Display &display = world.displays[displayIndex];
    // Appended before the journal line is built, because desktopNumber has to find the new space.
    // The display doesn't switch to it.
    display.spaces.append(Space{id, 0, {}});
    journal(QStringLiteral("space %1 added on display %2 as Desktop %3")
                .arg(id)
                .arg(display.id)
                .arg(desktopNumber(display, id)));
    return id;
}

bool Engine::isOnActiveSpace(const Window &window) const
{
    return window.spaces.contains(world.activeSpace);
}

QList<RunningApplication> Engine::runningApplications() const
{
    QList<RunningApplication> running;
    // The result can be dereferenced because each pid comes from the list that runningApplication
    // searches. The Dock isn't in that list and is added separately.
    for (const Process &process : world.processes)
        running.append(*runningApplication(process.pid));
    if (world.dockRunning)
        running.append(*runningApplication(m_dockPid));
    return running;
}

std::optional<RunningApplication> Engine::runningApplication(qint32 pid) const
{
    if (world.dockRunning && pid == m_dockPid)
        return RunningApplication{pid, QStringLiteral("com.apple.dock"), QStringLiteral("Dock"),
                                  ActivationPolicy::accessory};
    const Process *process = findProcess(world, pid);
    if (!process)
        return std::nullopt;
    // A policy text other than these two counts as regular.
    const ActivationPolicy policy = process->policy == QStringLiteral("accessory")
                                        ? ActivationPolicy::accessory
                                    : process->policy == QStringLiteral("prohibited")
                                        ? ActivationPolicy::prohibited
                                        : ActivationPolicy::regular;
    return RunningApplication{pid, process->bundleID, process->name, policy, process->started};
}

std::optional<qint32> Engine::frontmostPid() const
{
    // An override whose process has gone is passed over, and the window order decides instead.
    if (m_frontmostOverride && findProcess(world, *m_frontmostOverride))
        return m_frontmostOverride;
    // Otherwise the app of the frontmost window of the active desktop.
    for (const Window &window : world.windows) {
        const Process *process = findProcess(world, windowPid(window));
        if (window.layer == 0 && isOnActiveSpace(window) && process &&
            process->policy == QStringLiteral("regular"))
            return process->pid;
    }
    return std::nullopt;
}

void Engine::makeFrontmost(qint32 pid)
{
    // The override also covers an app without windows on this desktop. The partition turns windows
    // of pids 7, 8, 7, 8 into 8, 8, 7, 7 when 8 comes forward.
    m_frontmostOverride = pid;
    // Its windows on this desktop come forward, keeping their order.
    std::stable_partition(world.windows.begin(), world.windows.end(), [&](const Window &window) {
        return windowPid(window) == pid && isOnActiveSpace(window);
    });
}

void Engine::bringToFront(quint32 windowID)
{
    auto found = std::find_if(world.windows.begin(), world.windows.end(),
                              [&](const Window &window) { return window.id == windowID; });
    // Rotating up to and including the found window puts it first and shifts those before it back
    // by one: 5, 7, 9 becomes 9, 5, 7.
    if (found != world.windows.end())
        std::rotate(world.windows.begin(), found, found + 1);
}

const Window *Engine::windowAt(QPointF point) const
{
    // The list runs front to back, so the first hit is the topmost window at that point.
    for (const Window &window : world.windows)
        if (isOnActiveSpace(window) && window.bounds.contains(point))
            return &window;
    return nullptr;
}

QString Engine::describe(const Window &window) const
{
    const Process *process = findProcess(world, windowPid(window));
    QString owner = QStringLiteral("pid %1").arg(windowPid(window));
    if (process && process->bundleID)
        owner = *process->bundleID;
    // Owner and title are filled in by one call, so a "%1" or "%3" inside the owner isn't taken
    // for a placeholder.
    return QStringLiteral("%1 %2 \u201C%3\u201D").arg(window.id).arg(owner, window.title);
}

} // namespace sim
