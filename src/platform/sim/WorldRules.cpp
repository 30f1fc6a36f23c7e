#include "platform/sim/WorldRules.h"

#include <QDir>

#include <algorithm>

namespace sim {

QString defaultAppPath(const QString &name)
{
    return QStringLiteral("/Applications/") + name + QStringLiteral(".app");
}

QRectF cascadedBounds(const QRectF &displayFrame, qsizetype index)
{
    const qreal step = 26 * qreal(index % 8);
    const qreal width = std::max<qreal>(200, std::min<qreal>(900, displayFrame.width() - 260));
    const qreal height = std::max<qreal>(150, std::min<qreal>(600, displayFrame.height() - 260));
    return {displayFrame.x() + 60 + step, displayFrame.y() + 50 + step, width, height};
}

quint64 freeAXElement(const QList<Window> &windows, qint32 pid)
{
    for (quint64 candidate = 1;; ++candidate) {
        const bool taken = std::any_of(windows.begin(), windows.end(), [&](const Window &window) {
            return window.pid == pid && window.axElement == candidate;
        });
        if (!taken)
            return candidate;
    }
}

quint32 nextWindowID(const QList<Window> &windows)
{
    quint32 highest = 0;
    for (const Window &window : windows)
        highest = std::max(highest, window.id);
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

const App *findAppByPath(const World &world, const QString &path)
{
    const QString wanted = QDir::cleanPath(path);
    for (const App &app : world.apps)
        if (QDir::cleanPath(app.path) == wanted)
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

Window *findWindow(World &world, quint32 id)
{
    for (Window &window : world.windows)
        if (window.id == id)
            return &window;
    return nullptr;
}

const Window *findWindow(const World &world, quint32 id)
{
    return findWindow(const_cast<World &>(world), id);
}

} // namespace sim
