/*
 * Resolves a process's window ids to accessibility elements in stages: the application's own list,
 * then element ids remembered from earlier probes, then a scan of low ids. The stages fill one
 * hash, and the later ones run only while a wanted window is missing from it. What a scan finds
 * goes into the memo, which shortens later looks at that process and supplies first guesses for
 * others. Worker threads share the memo, so each access to it takes the mutex, while the
 * accessibility calls run outside it.
 */
#include "desktops/mac/ElementProbe.h"

#include "platform/mac/MacPlatform.h"

#include <QMutexLocker>

#include <algorithm>

namespace {
// Exclusive bound. It ends the scan for a wanted window that no id answers for.
constexpr quint64 probedElementIDs = 2000;
constexpr double applicationMessagingTimeout = 1.0;

bool holdsAll(const QHash<quint32, AXElement> &elements, const QSet<quint32> &wanted)
{
    // True for an empty wanted set, so a look that wants nothing in particular stops at the
    // application's own list.
    return std::all_of(wanted.begin(), wanted.end(), [&](quint32 id) { return elements.contains(id); });
}
} // namespace

// The memo is read through m_memoFile, since the parameter has been moved from by then. This needs
// m_memoFile declared before m_memo.
ElementProbe::ElementProbe(MacPlatform &platform, QString memoFile)
    : m_platform(platform)
    , m_memoFile(std::move(memoFile))
    , m_memo(m_memoFile.isEmpty() ? ElementMemo() : ElementMemoFile::read(m_memoFile))
{
}

Accessibility &ElementProbe::accessibility()
{
    return m_platform.accessibility();
}

QHash<quint32, AXElement> ElementProbe::windowElements(qint32 pid,
                                                       const std::optional<RunningApplication> &app,
                                                       const QSet<quint32> &wanted)
{
    auto elements = listedWindows(pid);
    // No list means the application did not answer, so the look ends here. An empty list is
    // different: it goes on to the later stages.
    if (!elements)
        return {};
    if (!holdsAll(*elements, wanted))
        askRemembered(pid, app, *elements, wanted);
    if (!holdsAll(*elements, wanted))
        probe(pid, app, *elements, wanted);
    // May hold windows nobody asked for, and may lack wanted ones that no stage found.
    return *elements;
}

AXElement ElementProbe::windowElement(qint32 pid, const std::optional<RunningApplication> &app,
                                      quint32 windowID)
{
    return windowElements(pid, app, {windowID}).value(windowID);
}

void ElementProbe::retainProcesses(const QSet<qint32> &pids)
{
    QMutexLocker lock(&m_mutex);
    // Only a real removal marks the memo changed, so a call that forgets nothing causes no write.
    if (m_memo.removeIf([&](const auto &entry) { return !pids.contains(entry.key()); }) > 0)
        m_memoChanged = true;
}

void ElementProbe::saveMemo()
{
    // Held through the write, so no thread can change the memo between writing it and clearing the
    // flag.
    QMutexLocker lock(&m_mutex);
    if (m_memoFile.isEmpty() || !m_memoChanged)
        return;
    ElementMemoFile::write(m_memoFile, m_memo);
    m_memoChanged = false;
}

std::optional<QHash<quint32, AXElement>> ElementProbe::listedWindows(qint32 pid)
{
    const AXElement application = accessibility().applicationElement(pid);
    // Set before the first question, so that a hung application holds up the worker for about a
    // second.
    accessibility().setMessagingTimeout(application, applicationMessagingTimeout);
    const AXResult windows = accessibility().copyAttribute(application, AX::windows);
    if (windows.code == AXCode::cannotComplete || windows.code == AXCode::apiDisabled)
        return std::nullopt;
    QHash<quint32, AXElement> elements;
    for (const AXElement element : windows.as<QList<AXElement>>().value_or(QList<AXElement>())) {
        if (const auto id = accessibility().windowID(element).id())
            elements.insert(*id, element);
    }
    return elements;
}

AXElement ElementProbe::elementBehindToken(qint32 pid, quint64 elementID)
{
    return accessibility().elementFromRemoteToken(remoteElementToken(pid, elementID));
}

std::optional<quint32> ElementProbe::windowOf(AXElement element)
{
    if (!element)
        return std::nullopt;
    // The role is checked before the window id, so that a control inside a window is not taken for
    // the window itself.
    const auto role = accessibility().copyAttribute(element, AX::role).as<QString>();
    if (!role || *role != AX::windowRole)
        return std::nullopt;
    return accessibility().windowID(element).id();
}

void ElementProbe::askRemembered(qint32 pid, const std::optional<RunningApplication> &app,
                                 QHash<quint32, AXElement> &elements, const QSet<quint32> &wanted)
{
    for (const quint32 windowID : wanted) {
        if (elements.contains(windowID))
            continue;
        if (const auto elementID = rememberedElementID(pid, app, windowID)) {
            // The remembered id must still answer for this very window. If it answers for another
            // or for none, the window stays missing and is left to the probe.
            if (const AXElement element = elementBehindToken(pid, *elementID); windowOf(element) == windowID)
                elements.insert(windowID, element);
        }
    }
}

void ElementProbe::probe(qint32 pid, const std::optional<RunningApplication> &app,
                         QHash<quint32, AXElement> &elements, const QSet<quint32> &wanted)
{
    // Holds only what this probe found: windows from the application's own list come without an
    // element id, so there is nothing to remember for them.
    QHash<quint32, quint64> found;
    QSet<quint64> asked;
    std::optional<quint64> lastFound;
    // Whether the id answers for a window; each id is asked once.
    const auto ask = [&](quint64 elementID) {
        // An id asked before gives false even if it found a window then. The scan below thus
        // passes over it and does not measure a step from it.
        if (elementID >= probedElementIDs || asked.contains(elementID))
            return false;
        asked.insert(elementID);
        const AXElement element = elementBehindToken(pid, elementID);
        const auto windowID = windowOf(element);
        if (!windowID)
            return false;
        elements.insert(*windowID, element);
        found.insert(*windowID, elementID);
        return true;
    };
    const auto done = [&] { return holdsAll(elements, wanted); };
    // Applications hand out element ids alike, so the ids other processes' windows answered to
    // are asked first. A window has one element, so what is found does not depend on the order.
    for (const quint64 elementID : windowElementIDs()) {
        if (done())
            break;
        ask(elementID);
    }
    // Then every id from the bottom, following the step between the last two ids that answered
    // while it keeps finding windows.
    for (quint64 elementID = 0; elementID < probedElementIDs && !done(); ++elementID) {
        if (!ask(elementID))
            continue;
        if (lastFound) {
            // If 10 and 14 answer, the step is 4 and 18, 22 and so on are asked until one fails or
            // all wanted windows are in. The scan then resumes at 15.
            const quint64 step = elementID - *lastFound;
            for (quint64 next = elementID + step; !done() && ask(next); next += step) {
            }
        }
        // Set to where the scan stands, not to the end of the stride. The next hit is therefore
        // above it, and the unsigned subtraction cannot wrap or give a step of zero.
        lastFound = elementID;
    }
    remember(pid, app, found);
}

QList<quint64> ElementProbe::windowElementIDs()
{
    QMutexLocker lock(&m_mutex);
    QSet<quint64> ids;
    for (const ProcessMemo &memo : std::as_const(m_memo)) {
        for (const quint64 id : memo.elementIDs)
            ids.insert(id);
    }
    QList<quint64> sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

std::optional<quint64> ElementProbe::rememberedElementID(qint32 pid, const std::optional<RunningApplication> &app,
                                                         quint32 windowID)
{
    if (!app)
        return std::nullopt;
    QMutexLocker lock(&m_mutex);
    const auto memo = m_memo.constFind(pid);
    // The pid of a process that is gone may come back with another application.
    if (memo == m_memo.constEnd() || memo->bundleID != app->bundleID || memo->startTime != app->startTime)
        return std::nullopt;
    const auto elementID = memo->elementIDs.constFind(windowID);
    if (elementID == memo->elementIDs.constEnd())
        return std::nullopt;
    // Copied out while the lock is held, because the iterators point into the shared memo.
    return *elementID;
}

void ElementProbe::remember(qint32 pid, const std::optional<RunningApplication> &app,
                           const QHash<quint32, quint64> &found)
{
    if (!app)
        return;
    QMutexLocker lock(&m_mutex);
    ProcessMemo &memo = m_memo[pid];
    // Kept for comparison, so that finding the same ids again does not mark the memo changed.
    const ProcessMemo before = memo;
    if (memo.bundleID != app->bundleID || memo.startTime != app->startTime)
        memo = {app->bundleID, app->startTime, {}};
    // Merges into the ids already known, as a probe may have found only some windows. A window
    // found again takes its new id.
    memo.elementIDs.insert(found);
    if (!(memo == before))
        m_memoChanged = true;
}
