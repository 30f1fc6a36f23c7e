/*
 * Maps window ids to accessibility elements, one process at a time. Both lookups start from the
 * application's own window list and turn to elements built from remote tokens when that list falls
 * short. What the tokens yielded is copied out of the shared memo by recall, worked on without the
 * lock and written back whole by keep, so the mutex is not held during accessibility calls. When
 * two probes of the same pid overlap, the later keep replaces the memo of the earlier one.
 */
#include "desktops/ElementProbe.h"

#include "platform/Platform.h"

#include <QMutexLocker>

#include <algorithm>
#include <limits>
#include <utility>

namespace {
// An exclusive bound: ids 0 to 1999 are asked. windowElement also uses it to mean "not
// remembered", since no stored id reaches it.
constexpr quint64 probedElementIDs = 2000;
constexpr double applicationMessagingTimeout = 1.0;
} // namespace

ElementProbe::ElementProbe(Platform &platform)
    : m_platform(platform)
{
}

Accessibility &ElementProbe::accessibility()
{
    return m_platform.accessibility();
}

QHash<quint32, AXElement> ElementProbe::windowElements(qint32 pid,
                                                       const std::optional<RunningApplication> &app,
                                                       qsizetype expected,
                                                       const std::optional<QSet<quint32>> &wanted)
{
    auto elements = listedWindows(pid);
    if (!elements)
        return {};
    // With 3 expected and 2 listed the probe runs; with 3 listed it does not, and the memo stays
    // as it was.
    if (elements->size() < expected)
        probe(pid, app, *elements, expected, wanted);
    return *elements;
}

AXElement ElementProbe::windowElement(qint32 pid, const std::optional<RunningApplication> &app,
                                      quint32 windowID)
{
    auto elements = listedWindows(pid);
    if (!elements)
        return {};
    if (const auto listed = elements->constFind(windowID); listed != elements->constEnd())
        return *listed;
    if (const auto elementID = recall(pid, app).elementIDs.value(windowID, probedElementIDs);
        elementID < probedElementIDs) {
        // A remembered id may by now name another element, so it has to give this window's id
        // again before it is returned.
        if (const AXElement element = elementBehindToken(pid, elementID); isStillWindow(element, windowID))
            return element;
    }
    // Every element id is asked: the count of windows is never reached.
    probe(pid, app, *elements, std::numeric_limits<qsizetype>::max(), std::nullopt);
    return elements->value(windowID);
}

void ElementProbe::retainProcesses(const QSet<qint32> &pids)
{
    QMutexLocker lock(&m_mutex);
    m_memo.removeIf([&](const auto &entry) { return !pids.contains(entry.key()); });
}

std::optional<QHash<quint32, AXElement>> ElementProbe::listedWindows(qint32 pid)
{
    const AXElement application = accessibility().applicationElement(pid);
    accessibility().setMessagingTimeout(application, applicationMessagingTimeout);
    const AXResult windows = accessibility().copyAttribute(application, AX::windows);
    // Only these two codes give up on the process. Without a usable list under another code the
    // map is merely empty, and the caller still probes by token.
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

std::optional<ElementProbe::FoundWindow> ElementProbe::windowOf(AXElement element)
{
    if (!element)
        return std::nullopt;
    const auto role = accessibility().copyAttribute(element, AX::role).as<QString>();
    if (!role || *role != AX::windowRole)
        return std::nullopt;
    const auto id = accessibility().windowID(element).id();
    if (!id)
        return std::nullopt;
    return FoundWindow{*id, element};
}

// Leaves out the role check, because windowOf made it before the id was stored. An element that
// gives no window id compares unequal.
bool ElementProbe::isStillWindow(AXElement element, quint32 windowID)
{
    return element && accessibility().windowID(element).id() == windowID;
}

void ElementProbe::probe(qint32 pid, const std::optional<RunningApplication> &app,
                         QHash<quint32, AXElement> &elements, qsizetype expected,
                         const std::optional<QSet<quint32>> &wanted)
{
    ProcessMemo memo = recall(pid, app);
    const QList<quint32> listedIDs = elements.keys();
    const QSet<quint32> listed(listedIDs.begin(), listedIDs.end());

    // The remembered ids first, in the order a full probe would meet them.
    QList<std::pair<quint64, quint32>> remembered;
    for (auto it = memo.elementIDs.cbegin(); it != memo.elementIDs.cend(); ++it) {
        if (!listed.contains(it.key()))
            remembered.append({it.value(), it.key()});
    }
    std::sort(remembered.begin(), remembered.end());

    // Keeps the full pass below from building a second element for an id already asked here.
    QSet<quint64> asked;
    bool rememberedStillAnswer = true;
    for (const auto &[elementID, windowID] : remembered) {
        if (elements.size() >= expected)
            break;
        asked.insert(elementID);
        const AXElement element = elementBehindToken(pid, elementID);
        if (isStillWindow(element, windowID)) {
            elements.insert(windowID, element);
            continue;
        }
        // The id now names something else: take it as a probe would.
        rememberedStillAnswer = false;
        // The loop runs over a separate list, so the hash may change here. If id 40 stood for
        // window 7 and now gives window 9, the entry for 7 goes and 9 is stored with 40.
        memo.elementIDs.remove(windowID);
        if (const auto found = windowOf(element)) {
            elements.insert(found->windowID, found->element);
            memo.elementIDs.insert(found->windowID, elementID);
        }
    }

    // Without wanted windows there is nothing to compare with an earlier probe, so the full pass
    // is not skipped.
    const std::optional<ProcessMemo::CompletedProbe> inputs =
        wanted ? std::optional(ProcessMemo::CompletedProbe{listed, *wanted}) : std::nullopt;
    if (!rememberedStillAnswer)
        memo.completed.reset();
    const bool nothingNewToFind = inputs && memo.completed == inputs;
    if (elements.size() < expected && !nothingNewToFind) {
        bool reachedExpected = false;
        for (quint64 elementID = 0; elementID < probedElementIDs && !reachedExpected; ++elementID) {
            if (asked.contains(elementID))
                continue;
            if (const auto found = windowOf(elementBehindToken(pid, elementID))) {
                elements.insert(found->windowID, found->element);
                memo.elementIDs.insert(found->windowID, elementID);
                reachedExpected = elements.size() >= expected;
            }
        }
        // Only a pass through every id that still falls short shows that these inputs have nothing
        // more to give. An early stop leaves higher ids unasked and records nothing; a probe
        // without wanted windows clears an earlier record too.
        memo.completed = reachedExpected ? std::nullopt : inputs;
    }
    keep(pid, app, std::move(memo));
}

// Returns a copy that the caller changes freely and hands to keep. An unknown application gets an
// empty memo, even if the pid has an entry.
ElementProbe::ProcessMemo ElementProbe::recall(qint32 pid, const std::optional<RunningApplication> &app)
{
    if (!app)
        return {};
    QMutexLocker lock(&m_mutex);
    const auto it = m_memo.constFind(pid);
    // The pid of a process that is gone may come back with another application.
    if (it == m_memo.constEnd() || it->bundleID != app->bundleID)
        return {app->bundleID, {}, {}};
    return *it;
}

void ElementProbe::keep(qint32 pid, const std::optional<RunningApplication> &app, ProcessMemo memo)
{
    QMutexLocker lock(&m_mutex);
    if (app)
        m_memo.insert(pid, std::move(memo));
    else
        m_memo.remove(pid);
}
