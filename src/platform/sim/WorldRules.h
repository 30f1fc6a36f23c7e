#pragma once

#include "platform/sim/World.h"

// Small rules shared by the world file's defaults and the simulated system's own actions.
namespace sim {

QString defaultAppPath(const QString &name);
// Where the index-th new window goes on a display: a cascade from its top left.
QRectF cascadedBounds(const QRectF &displayFrame, qsizetype index);
// The lowest element id not used by another window of the process.
quint64 freeAXElement(const QList<Window> &windows, qint32 pid);
quint32 nextWindowID(const QList<Window> &windows);
quint64 nextSpaceID(const QList<Display> &displays);

const App *findApp(const World &world, const QString &bundleID);
const App *findAppByPath(const World &world, const QString &path);
const Process *findProcess(const World &world, qint32 pid);
Window *findWindow(World &world, quint32 id);
const Window *findWindow(const World &world, quint32 id);

} // namespace sim
