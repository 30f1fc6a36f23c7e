/*
 * Computes default paths, window positions and unused ids from the arguments alone, and finds apps
 * and processes by key. Only FreeAXElements keeps state: it remembers the ids it has handed out
 * from one take to the next.
 */
#include "platform/sim/WorldRules.h"

#include <algorithm>

namespace sim {

QString defaultAppPath(const QString &name)
{
    return QStringLiteral("/Applications/") + name + QStringLiteral(".app");
}

QRectF cascadedBounds(const QRectF &displayFrame, qsizetype index)
{
    // Every eighth window starts again at the top left: index 9 gives a step of 26, the same place
    // as index 1.
    const qreal step = 26 * qreal(index % 8);
    // The 260 leaves room for the offset: at the last step it is 60 + 182 = 242, so a window 740
    // wide still fits a display 1000 wide.
    const qreal width = std::max<qreal>(200, std::min<qreal>(900, displayFrame.width() - 260));
    const qreal height = std::max<qreal>(150, std::min<qreal>(600, displayFrame.height() - 260));
    return {displayFrame.x() + 60 + step, displayFrame.y() + 50 + step, width, height};
}

FreeAXElements::FreeAXElements(const QList<Window> &windows)
{
    for (const Window &window : windows)
        m_used[window.pid].insert(window.axElement);
}

quint64 FreeAXElements::take(qint32 pid)
{
    QSet<quint64> &used = m_used[pid];
    quint64 &candidate = m_lowest[pid];
    // A pid seen for the first time starts at 0, which is never handed out.
    candidate = std::max<quint64>(candidate, 1);
    while (used.contains(candidate))
        ++candidate;
    // Marking it used makes the next call for this pid go past it.
    used.insert(candidate);
    return candidate;
}

quint32 nextWindowID(const QList<Window> &windows)
{
    quint32 highest = 0;
    for (const Window &window : windows)
        highest = std::max(highest, window.id);
    // Without windows this gives 1; gaps are not refilled, so ids 2 and 7 give 8.
    return highest + 1;
}

quint64 nextSpaceID(const QList<Display> &displays)
{
    quint64 highest = 0;
    for (const Display &display : displays)
        for (const Space &space : display.spaces)
            highest = std::max(highest, space.id);
    return highest + 1;
}

const App *findApp(const World &world, const QString &bundleID)
{
    for (const App &app : world.apps)
        if (app.bundleID == bundleID)
            return &app;
    return nullptr;
}

const Process *findProcess(const World &world, qint32 pid)
{
    for (const Process &process : world.processes)
        if (process.pid == pid)
            return &process;
    return nullptr;
}

} // namespace sim
