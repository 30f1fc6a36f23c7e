/*
 * Builds the window list by joining two sources: the window server gives ids, owners and bounds,
 * accessibility gives live titles, subroles and documents. scanWindows() filters the server's
 * list, groups it by process, looks up the elements in parallel, then reads their attributes one
 * after another on the calling thread. The remaining window methods ask about a single window or
 * process at the time of the call. Element look-ups all go through m_elements, whose memory a scan
 * trims and saves.
 */
#include "desktops/mac/WindowScanner.h"

#include "desktops/mac/DesktopList.h"
#include "desktops/mac/TypedValues.h"
#include "platform/mac/MacPlatform.h"

#include <QMutexLocker>
#include <QtConcurrent/QtConcurrentMap>

#include <limits>

namespace {

constexpr qreal minimumWidth = 80;
constexpr qreal minimumHeight = 60;
const QString hiddenTitlePrefix = QStringLiteral("__");

// A window-list entry that passed the filters.
struct ListedWindow {
    quint32 id = 0;
    QRectF bounds;
    // Empty when the server's entry carries no text under the name key; the title may then still
    // come from accessibility.
    std::optional<QString> name;
};

struct ListedProcess {
    qint32 pid = 0;
    QList<ListedWindow> windows;
};

// One application of a scan; `elements` is its own result slot of the parallel look-up.
struct ScannedApp {
    RunningApplication app;
    QList<ListedWindow> windows;
    QHash<quint32, AXElement> elements;
};

// Every entry must be a map; otherwise the whole list counts as empty.
QList<QVariantMap> windowEntries(const QVariant &value)
{
    QList<QVariantMap> entries;
    for (const QVariant &entry : TypedValues::list(value).value_or(QVariantList())) {
        const auto fields = TypedValues::map(entry);
        if (!fields)
            return {};
        entries.append(*fields);
    }
    return entries;
}

// Tested before narrowing to a pid, where 2^32 + 5 would turn into 5 and point to another process.
bool fitsIn32Bits(qint64 value)
{
    return value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max();
}

// The filters, in the order they are tested. The owner comes back with the window.
std::optional<std::pair<qint32, ListedWindow>> qualifyingWindow(
    const QVariantMap &entry, qint32 ownPID, const std::optional<QSet<qint32>> &onlyProcesses)
{
    // A missing or non-integer layer is unequal to 0 as well, so such an entry is dropped.
    if (TypedValues::integer(entry.value(WindowKey::layer)) != 0)
        return std::nullopt;
    const auto owner = TypedValues::integer(entry.value(WindowKey::ownerPID));
    if (!owner || !fitsIn32Bits(*owner) || *owner == ownPID)
        return std::nullopt;
    // A number outside the unsigned 32-bit range cannot name a window.
    const auto number = TypedValues::integer(entry.value(WindowKey::number));
    if (!number || *number < 0 || *number > std::numeric_limits<quint32>::max())
        return std::nullopt;
    const auto bounds = TypedValues::rect(entry.value(WindowKey::bounds));
    // 80 by 60 exactly still passes.
    if (!bounds || bounds->width() < minimumWidth || bounds->height() < minimumHeight)
        return std::nullopt;
    const auto pid = qint32(*owner);
    // No set means no restriction, while an empty set lets no window through.
    if (onlyProcesses && !onlyProcesses->contains(pid))
        return std::nullopt;
    return std::pair{pid, ListedWindow{quint32(*number), *bounds,
                                       TypedValues::text(entry.value(WindowKey::name))}};
}

// Kept windows grouped by owner, owners in order of first appearance, windows front to back.
QList<ListedProcess> listedProcesses(const QVariant &windowList, qint32 ownPID,
                                     const std::optional<QSet<qint32>> &onlyProcesses)
{
    // indexOfPID holds positions in this list and not pointers, because appending may move the
    // entries. Owners 7, 9, 7 give two processes: 7 with two windows, then 9 with one.
    QList<ListedProcess> processes;
    QHash<qint32, qsizetype> indexOfPID;
    for (const QVariantMap &entry : windowEntries(windowList)) {
        const auto kept = qualifyingWindow(entry, ownPID, onlyProcesses);
        if (!kept)
            continue;
        const auto [pid, window] = *kept;
        auto index = indexOfPID.constFind(pid);
        if (index == indexOfPID.constEnd()) {
            // The size before the append is the position the new process is about to get.
            index = indexOfPID.insert(pid, processes.size());
            processes.append(ListedProcess{pid, {}});
        }
        processes[*index].windows.append(window);
    }
    return processes;
}

} // namespace

WindowScanner::WindowScanner(MacPlatform &platform, QString memoFile)
    : m_platform(platform)
    , m_elements(platform, std::move(memoFile))
{
}

QList<WindowInfo> WindowScanner::scanWindows(const std::optional<QSet<qint32>> &onlyProcesses)
{
    const QVariant windowList =
        m_platform.windowServer().windowList(WindowListOption::excludeDesktopElements, 0);
    const qint32 ownPID = m_platform.processes().currentProcessID();

    QList<ScannedApp> apps;
    for (const ListedProcess &process : listedProcesses(windowList, ownPID, onlyProcesses)) {
        const auto app = m_platform.workspace().runningApplication(process.pid);
        // Processes the workspace does not know, and those without the regular activation policy,
        // drop out here with all their windows.
        if (app && app->policy == ActivationPolicy::regular)
            apps.append({*app, process.windows, {}});
    }
    // A restricted scan sees only some processes; trimming after one would forget the elements of
    // all the others.
    if (!onlyProcesses) {
        QSet<qint32> scanned;
        for (const ScannedApp &app : apps)
            scanned.insert(app.app.pid);
        m_elements.retainProcesses(scanned);
    }

    // One task per application on the worker threads; each fills its own slot.
    QMutex slotLock;
    // blockingMap() returns once all tasks are done, so capturing locals by reference holds.
    // windowElements() runs on several threads at a time and must stay fit for that.
    QtConcurrent::blockingMap(apps, [&](ScannedApp &scanned) {
        QSet<quint32> wanted;
        for (const ListedWindow &listed : scanned.windows)
            wanted.insert(listed.id);
        // The slow look-up runs outside the lock, which covers just the handing over of the
        // result; otherwise the applications would wait for one another.
        auto elements = m_elements.windowElements(scanned.app.pid, scanned.app, wanted);
        QMutexLocker lock(&slotLock);
        scanned.elements = std::move(elements);
    });

    Accessibility &accessibility = m_platform.accessibility();
    const DesktopList desktops(m_platform);
    QList<WindowInfo> result;
    // Windows come out application by application, so the result is not one front-to-back order
    // across applications.
    for (const ScannedApp &scanned : apps) {
        for (const ListedWindow &listed : scanned.windows) {
            const QList<quint64> spaces = desktops.spacesForWindow(listed.id);
            // A window on no space is on no desktop and is left out.
            if (spaces.isEmpty())
                continue;
            QString title = listed.name.value_or(QString());
            std::optional<QUrl> document;
            if (const auto element = scanned.elements.constFind(listed.id);
                element != scanned.elements.constEnd()) {
                const auto subrole = accessibility.copyAttribute(*element, AX::subrole).as<QString>();
                // A subrole that is present must be the standard one; a missing subrole lets the
                // window pass.
                if (subrole && *subrole != AX::standardWindow)
                    continue;
                // The live title wins over the server's name, which stays when accessibility has
                // none or an empty one.
                const auto axTitle = accessibility.copyAttribute(*element, AX::title).as<QString>();
                if (axTitle && !axTitle->isEmpty())
                    title = *axTitle;
                if (const auto text = accessibility.copyAttribute(*element, AX::document).as<QString>()) {
                    // Text that is not a valid URL costs the window its document, not its place in
                    // the list.
                    const QUrl url(*text, QUrl::StrictMode);
                    if (url.isValid() && !url.isEmpty())
                        document = url;
                }
            } else if (!scanned.elements.isEmpty() || title.isEmpty()) {
                // If the application answered for other windows but not this one, the window is
                // dropped. If it answered for none, the server's name has to do, and a window
                // without one is dropped.
                continue;
            }
            // Tested on the final title, after accessibility may have replaced the server's name.
            if (title.startsWith(hiddenTitlePrefix))
                continue;
            result.append({listed.id, scanned.app.pid, scanned.app.bundleID,
                           scanned.app.localizedName.value_or(QStringLiteral("?")), title, document,
                           listed.bounds, spaces});
        }
    }
    // Saved once per scan, after the look-ups have added what they learned.
    m_elements.saveMemo();
    return result;
}

QHash<quint32, AXElement> WindowScanner::appWindowElements(qint32 pid, const QSet<quint32> &wanted)
{
    return m_elements.windowElements(pid, m_platform.workspace().runningApplication(pid), wanted);
}

AXElement WindowScanner::windowElement(const WindowInfo &window)
{
    return m_elements.windowElement(window.pid, m_platform.workspace().runningApplication(window.pid),
                                    window.id);
}

std::optional<QRectF> WindowScanner::windowBounds(quint32 windowID)
{
    const QVariant list = m_platform.windowServer().windowList(WindowListOption::includingWindow, windowID);
    // The size and layer filters of a scan do not apply here, so a window that has since shrunk
    // still has bounds. An entry with malformed bounds gives none, just like a missing window.
    const QList<QVariantMap> entries = windowEntries(list);
    if (entries.isEmpty())
        return std::nullopt;
    return TypedValues::rect(entries.first().value(WindowKey::bounds));
}

QString WindowScanner::liveTitle(const WindowInfo &window)
{
    // Falls back to the title from the scan when the window has no element or its live title is
    // empty.
    if (const AXElement element = windowElement(window)) {
        const auto title = m_platform.accessibility().copyAttribute(element, AX::title).as<QString>();
        if (title && !title->isEmpty())
            return *title;
    }
    return window.title;
}

QSet<qint32> WindowScanner::processIDsForBundle(const QString &bundleID)
{
    // Several running copies of one application all count. With none running the set is empty, and
    // scanWindows() given that set finds nothing rather than everything.
    QSet<qint32> pids;
    for (const RunningApplication &app : m_platform.workspace().runningApplications()) {
        if (app.bundleID == bundleID)
            pids.insert(app.pid);
    }
    return pids;
}
