#pragma once

#include "platform/sim/World.h"

#include <QHash>
#include <QSet>

// Small rules shared by the world file's defaults and the simulated system's own actions.
namespace sim {

QString defaultAppPath(const QString &name);
// Where the index-th new window goes on a display: a cascade from its top left.
QRectF cascadedBounds(const QRectF &displayFrame, qsizetype index);
// Hands out, per process, the lowest element ids that none of its windows uses yet.
class FreeAXElements {
public:
    explicit FreeAXElements(const QList<Window> &windows);
    quint64 take(qint32 pid);

private:
    QHash<qint32, QSet<quint64>> m_used;
    // Per process: no id below this one is free.
    QHash<qint32, quint64> m_lowest;
};
quint32 nextWindowID(const QList<Window> &windows);
quint64 nextSpaceID(const QList<Display> &displays);

const App *findApp(const World &world, const QString &bundleID);
const Process *findProcess(const World &world, qint32 pid);

} // namespace sim
