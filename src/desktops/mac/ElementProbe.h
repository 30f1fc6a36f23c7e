#pragma once

#include "desktops/mac/ElementMemo.h"
#include "platform/mac/AXTypes.h"
#include "platform/Workspace.h"

#include <QHash>
#include <QMutex>
#include <QSet>

#include <optional>

class Accessibility;
class MacPlatform;

// Finds the accessibility elements of one application's windows: the application's own
// window list first, then elements created from remote tokens, which also reach windows on
// other desktops.
//
// The probe stops once every wanted window has its element, not at a count: panels and
// sheets in the application's own list would otherwise fill the count and hide its windows
// on other desktops. Since a window has one element, what the probe finds for a wanted
// window does not depend on where it stops, so what a probe found is remembered per running
// process (its pid, bundle identifier and start time): which element id answered for which
// window. A later look asks those ids first and probes in order only for windows they no
// longer answer for; the result is what a fresh probe gives. With a memo file the memory
// outlives the process, so that every command-line run is not a first scan.
//
// Thread-safe: the scanner looks at several applications at once on worker threads.
class ElementProbe {
public:
    // memoFile: where the memo is kept between runs; empty keeps it in memory only.
    explicit ElementProbe(MacPlatform &platform, QString memoFile = {});

    // Window id -> element, with every wanted window that has an element among them. `app`:
    // the running application behind pid, for the memo; none when unknown, and then nothing
    // is remembered.
    QHash<quint32, AXElement> windowElements(qint32 pid, const std::optional<RunningApplication> &app,
                                             const QSet<quint32> &wanted);
    // The element of one window, or null.
    AXElement windowElement(qint32 pid, const std::optional<RunningApplication> &app,
                            quint32 windowID);
    // Forgets every process outside pids.
    void retainProcesses(const QSet<qint32> &pids);
    // Writes the memo file when the memo changed since it was read or last written; a
    // failure only costs the next run a probe.
    void saveMemo();

private:
    // None when the application cannot answer (-25204, -25211).
    std::optional<QHash<quint32, AXElement>> listedWindows(qint32 pid);
    AXElement elementBehindToken(qint32 pid, quint64 elementID);
    // The window id of an element whose role is a window's.
    std::optional<quint32> windowOf(AXElement element);
    // Adds the wanted windows whose remembered element ids still answer for them.
    void askRemembered(qint32 pid, const std::optional<RunningApplication> &app,
                       QHash<quint32, AXElement> &elements, const QSet<quint32> &wanted);
    // Adds probed windows to `elements` until every wanted window is in, asking ids 0 to 1999:
    // first those where any process's windows were found, then the others in order.
    void probe(qint32 pid, const std::optional<RunningApplication> &app, QHash<quint32, AXElement> &elements,
               const QSet<quint32> &wanted);
    // The element ids that answered for a window of any remembered process, ascending.
    QList<quint64> windowElementIDs();

    std::optional<quint64> rememberedElementID(qint32 pid, const std::optional<RunningApplication> &app,
                                               quint32 windowID);
    void remember(qint32 pid, const std::optional<RunningApplication> &app, const QHash<quint32, quint64> &found);

    Accessibility &accessibility();

    MacPlatform &m_platform;
    QString m_memoFile;
    QMutex m_mutex;
    ElementMemo m_memo;
    bool m_memoChanged = false;
};
