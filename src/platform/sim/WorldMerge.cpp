/*
 * Writes a run's world back without losing what was written to the file meanwhile. It merges three
 * worlds: the one the run loaded (base), the one it ended with (mine) and the one in the file now
 * (theirs). writeRunBack() rereads, merges and writes under one lock, and mergedWorld() goes part
 * by part, with most lists merged item by item. Where both sides changed the same plain setting,
 * the run's value wins.
 */
#include "platform/sim/WorldMerge.h"

#include "platform/sim/AtomicWrite.h"
#include "platform/sim/WorldFileLock.h"
#include "platform/sim/WorldJson.h"

#include <QFile>

#include <algorithm>

namespace sim {

namespace {

template <typename T>
T picked(const T &base, const T &mine, const T &theirs)
{
    // With base 300, mine 300 and theirs 500 the result is 500; with mine 400 it is 400.
    return mine == base ? theirs : mine;
}

// Things with ids, merged one by one: merge(base, mine, theirs) for one that is in all three.
template <typename T, typename Key, typename Merge>
QList<T> mergedList(const QList<T> &base, const QList<T> &mine, const QList<T> &theirs, Key key, Merge merge,
                    bool addedInFront = false)
{
    // When only one side changed the list it is taken whole, its order included. The merge below
    // follows the order of theirs.
    if (mine == base)
        return theirs;
    if (theirs == base)
        return mine;
    const auto find = [&key](const QList<T> &list, const T &like) -> const T * {
        const auto found = std::find_if(list.cbegin(), list.cend(), [&](const T &item) { return key(item) == key(like); });
        return found == list.cend() ? nullptr : &*found;
    };
    QList<T> kept;
    for (const T &item : theirs) {
        const T *was = find(base, item);
        const T *now = find(mine, item);
        // The run removed this item, so it goes even if theirs changed it.
        if (was && !now)
            continue;
        // An item unknown to the run stays as it is, one in all three is merged, and one added on
        // both sides under the same key is the run's.
        kept.append(!now ? item : was ? merge(*was, *now, item) : *now);
    }
    QList<T> added;
    for (const T &item : mine) {
        // An item in base but not in theirs was removed there, and stays out even if the run
        // changed it.
        if (!find(base, item) && !find(theirs, item))
            added.append(item);
    }
    // From base 1, 2, mine 1, 2, 3 and theirs 2, 4 comes 2, 4, 3, or 3, 2, 4 with addedInFront.
    return addedInFront ? added + kept : kept + added;
}

template <typename T, typename Key>
QList<T> mergedList(const QList<T> &base, const QList<T> &mine, const QList<T> &theirs, Key key,
                    bool addedInFront = false)
{
    return mergedList(base, mine, theirs, key, picked<T>, addedInFront);
}

Display mergedDisplay(const Display &base, const Display &mine, const Display &theirs)
{
    // Frame, spaces and current are then settled one by one, so one side's new frame and the
    // other's switch of space both survive.
    Display display = picked(base, mine, theirs);
    display.frame = picked(base.frame, mine.frame, theirs.frame);
    display.spaces = mergedList(base.spaces, mine.spaces, theirs.spaces, [](const Space &s) { return s.id; });
    display.current = picked(base.current, mine.current, theirs.current);
    return display;
}

QStringList mergedJournal(const QStringList &base, const QStringList &mine, const QStringList &theirs)
{
    const auto extends = [&base](const QStringList &journal) {
        return journal.size() >= base.size() && std::equal(base.cbegin(), base.cend(), journal.cbegin());
    };
    if (!extends(mine) || !extends(theirs))
        return picked(base, mine, theirs);
    // Base a, mine a, b and theirs a, c give a, c, b.
    return theirs + mine.mid(base.size());
}

} // namespace

World mergedWorld(const World &base, const World &mine, const World &theirs)
{
    // Whatever the run did not touch is theirs; each part it touched is its own.
    World world = theirs;
    world.realClock = picked(base.realClock, mine.realClock, theirs.realClock);
    // The later time wins, so the clock does not fall behind either side.
    world.now = std::max(mine.now, theirs.now);
    world.accessibilityTrusted = picked(base.accessibilityTrusted, mine.accessibilityTrusted, theirs.accessibilityTrusted);
    world.dockRunning = picked(base.dockRunning, mine.dockRunning, theirs.dockRunning);
    world.switchMs = picked(base.switchMs, mine.switchMs, theirs.switchMs);
    world.displays = mergedList(base.displays, mine.displays, theirs.displays, [](const Display &d) { return d.id; },
                                mergedDisplay);
    world.activeSpace = picked(base.activeSpace, mine.activeSpace, theirs.activeSpace);
    world.apps = mergedList(base.apps, mine.apps, theirs.apps, [](const App &a) { return a.bundleID; });
    world.processes = mergedList(base.processes, mine.processes, theirs.processes,
                                 [](const Process &p) { return std::pair(p.pid, p.started); });
    // New windows open in front.
    world.windows = mergedList(base.windows, mine.windows, theirs.windows, [](const Window &w) { return w.id; }, true);
    world.preferences = picked(base.preferences, mine.preferences, theirs.preferences);
    world.missionControl = picked(base.missionControl, mine.missionControl, theirs.missionControl);
    world.missionControlShown = picked(base.missionControlShown, mine.missionControlShown, theirs.missionControlShown);
    world.commands = picked(base.commands, mine.commands, theirs.commands);
    world.shellMissing = picked(base.shellMissing, mine.shellMissing, theirs.shellMissing);
    world.program = picked(base.program, mine.program, theirs.program);
    world.rawDisplaySpaces = picked(base.rawDisplaySpaces, mine.rawDisplaySpaces, theirs.rawDisplaySpaces);
    world.journal = mergedJournal(base.journal, mine.journal, theirs.journal);
    return world;
}

QString writeRunBack(const QString &path, const World &loaded, const World &world)
{
    // Held until the function returns, and so across both the reading and the writing.
    const WorldFileLock lock(path);
    if (!lock.error().isEmpty())
        return lock.error();
    World written = world;
    QFile file(path);
    // A file that holds no world now is written over, as a run always did.
    if (file.open(QIODevice::ReadOnly)) {
        if (const WorldReading reading = readWorld(file.readAll()); reading.world)
            written = mergedWorld(loaded, world, *reading.world);
    }
    return writeAtomically(path, writeWorld(written));
}

} // namespace sim
