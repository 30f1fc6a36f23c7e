#pragma once

#include "platform/AXTypes.h"
#include "platform/Workspace.h"

#include <QHash>
#include <QMutex>
#include <QSet>

#include <optional>

class Accessibility;
class Platform;

// Finds the accessibility elements of one application's windows: the application's own
// window list first, then elements created from remote tokens, which also reach windows on
// other desktops.
//
// A full probe creates up to 2000 elements, so the results are remembered per running
// process (its pid, alive while it still runs with the same bundle identifier): which element
// id answered for which window. A later look asks those ids first, one token each, and probes
// in full only when they do not account for every window. After a scan's probe went through
// every id without finding them all, the same wanted windows and the same application list,
// with every remembered id still answering, mean a new probe would find nothing more, so it
// is skipped; a closed, new or moved window probes again.
//
// Thread-safe: the scanner looks at several applications at once on worker threads.
class ElementProbe {
public:
    explicit ElementProbe(Platform &platform);

    // Window id -> element, until `expected` windows are accounted for. `app`: the running
    // application behind pid, for the memo; none when unknown, and then nothing is remembered.
    // `wanted`: the windows a scan looks for, when known.
    QHash<quint32, AXElement> windowElements(qint32 pid, const std::optional<RunningApplication> &app,
                                             qsizetype expected,
                                             const std::optional<QSet<quint32>> &wanted = std::nullopt);
    // The element of one window, or null.
    AXElement windowElement(qint32 pid, const std::optional<RunningApplication> &app,
                            quint32 windowID);
    // Forgets every process outside pids.
    void retainProcesses(const QSet<qint32> &pids);

private:
    struct ProcessMemo {
        std::optional<QString> bundleID;
        // Window id -> the element id that answered for it.
        QHash<quint32, quint64> elementIDs;
        // What a scan's probe that went through every id had to go on.
        struct CompletedProbe {
            QSet<quint32> listed;
            QSet<quint32> wanted;
            friend bool operator==(const CompletedProbe &, const CompletedProbe &) = default;
        };
        std::optional<CompletedProbe> completed;
    };
    struct FoundWindow {
        quint32 windowID;
        AXElement element;
    };

    // None when the application cannot answer (-25204, -25211).
    std::optional<QHash<quint32, AXElement>> listedWindows(qint32 pid);
    AXElement elementBehindToken(qint32 pid, quint64 elementID);
    // The window of an element, when its role is a window's.
    std::optional<FoundWindow> windowOf(AXElement element);
    // A remembered element found as that window's: still that window when it gives its id.
    bool isStillWindow(AXElement element, quint32 windowID);
    // Adds probed windows to `elements` until it holds `expected`.
    void probe(qint32 pid, const std::optional<RunningApplication> &app, QHash<quint32, AXElement> &elements,
               qsizetype expected, const std::optional<QSet<quint32>> &wanted);

    ProcessMemo recall(qint32 pid, const std::optional<RunningApplication> &app);
    void keep(qint32 pid, const std::optional<RunningApplication> &app, ProcessMemo memo);

    Accessibility &accessibility();

    Platform &m_platform;
    QMutex m_mutex;
    QHash<qint32, ProcessMemo> m_memo;
};
