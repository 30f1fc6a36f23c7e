/*
 * Prints a text report through Console, in a fixed order: settings, displays, active desktop, open
 * windows, a capture suggestion and the saved layout compared with the windows. The windows are
 * scanned once and the current display is read right after; both are handed to the last three
 * sections, so these describe the same moment. A missing display travels along as an empty
 * optional: windows then show no desktop numbers, the suggestion has no entries and no saved
 * desktop resolves to a space.
 */
#include "diagnostics/DumpReport.h"

#include "core/Console.h"
#include "core/ShownTitle.h"
#include "desktops/DesktopSystem.h"
#include "matching/Capture.h"
#include "matching/Matching.h"
#include "model/Store.h"
#include "platform/Platform.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

QString yesNo(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// The desktop numbers of the spaces, among the regular desktops of the display; other spaces
// (full-screen, other displays) have none.
QString desktopNumbers(const QList<quint64> &spaces, const std::optional<DisplaySpaces> &display)
{
    // Keeps the order of the window's spaces. Without a display, or when no space has a number,
    // the result is empty and the window line starts with "[]".
    QStringList numbers;
    if (display) {
        for (quint64 space : spaces) {
            if (const auto number = desktopNumber(space, display->all))
                numbers.append(QString::number(*number));
        }
    }
    return numbers.join(u',');
}

void printDesktopSettings(DesktopSystem &desktops)
{
    Console::print(QStringLiteral("Auto-rearrange spaces: ")
                   + yesNo(desktops.desktopsReorderByRecentUse())
                   + QStringLiteral("  hotkeys available: ")
                   + yesNo(desktops.desktopShortcutsAvailable()));
}

void printDisplays(DesktopSystem &desktops)
{
    for (const DisplaySpaces &display : desktops.allDisplaySpaces()) {
        // Whatever is not a regular desktop is counted as full-screen: five spaces with three
        // regular ones print "3 desktops, 2 full-screen".
        const qsizetype regular = regularDesktops(display).size();
        // Joined piece by piece: a display id may itself hold "%2" and the like.
        Console::print(QStringLiteral("Display ") + display.displayID + QStringLiteral(": ")
                       + QString::number(regular) + QStringLiteral(" desktops, ")
                       + QString::number(display.all.size() - regular)
                       + QStringLiteral(" full-screen, current space ")
                       + QString::number(display.currentID));
    }
}

// Takes the list by value because it sorts it; the caller's list keeps the scan order for the
// sections that follow.
void printWindows(QList<WindowInfo> windows, const std::optional<DisplaySpaces> &display)
{
    // A window on no space counts as space 0, which puts it ahead of windows with a higher space
    // id.
    const auto firstSpace = [](const WindowInfo &window) {
        return window.spaces.isEmpty() ? quint64(0) : window.spaces.first();
    };
    // Groups by the id of the first space, not by desktop number, so the groups need not follow
    // desktop order. Being stable, the sort leaves windows of the same app and space in scan
    // order.
    std::stable_sort(windows.begin(), windows.end(),
                     [&](const WindowInfo &a, const WindowInfo &b) {
                         if (firstSpace(a) != firstSpace(b))
                             return firstSpace(a) < firstSpace(b);
                         return a.appName < b.appName;
                     });
    for (const WindowInfo &window : std::as_const(windows)) {
        QString line = QStringLiteral("  [") + desktopNumbers(window.spaces, display)
                       + QStringLiteral("] ") + window.appName + QStringLiteral(" — ")
                       + shownTitle(window.title);
        if (window.document)
            line += QStringLiteral("  doc=") + window.document->path();
        Console::print(line);
    }
}

void printCaptureSuggestion(Platform &platform, const QList<WindowInfo> &windows,
                            const std::optional<DisplaySpaces> &display)
{
    // The heading is printed even when there is no display and nothing follows it.
    Console::print(QStringLiteral("\nCapture suggestion:"));
    const QList<QList<LaunchItem>> captured =
        display ? captureWindows(platform, windows, *display) : QList<QList<LaunchItem>>();
    // Many items share an app; each app's name is looked up once.
    QHash<QString, QString> appNames;
    // Items without a bundle id share the empty key. The "-" of an app without a name is stored
    // too, so a failed lookup is not repeated. The name is returned as a copy, which a later
    // insert into the hash cannot invalidate.
    const auto appName = [&](const std::optional<QString> &bundleID) {
        const QString key = bundleID.value_or(QString());
        auto name = appNames.constFind(key);
        if (name == appNames.cend())
            name = appNames.insert(key, appDisplayName(bundleID, platform.workspace())
                                            .value_or(QStringLiteral("-")));
        return *name;
    };
    for (qsizetype i = 0; i < captured.size(); ++i) {
        // The outer list holds one entry per regular desktop, so index 0 is desktop 1. A desktop
        // with no items still gets its line.
        Console::print(QStringLiteral("  Desktop %1:").arg(i + 1));
        for (const LaunchItem &item : captured[i]) {
            const QString app = appName(item.appBundleID);
            QString line = QStringLiteral("    ") + kindWord(item.kind) + QStringLiteral("  ") + app
                           + QStringLiteral("  ") + item.target;
            if (!item.match.isEmpty())
                line += QStringLiteral("  match=") + shownTitle(item.match);
            Console::print(line);
        }
    }
}

void printSavedLayout(Platform &platform, Store &store, const QList<WindowInfo> &windows,
                      const std::optional<DisplaySpaces> &display)
{
    // Flattens the layout into pairs of desktop number, counted from 1, and item, the form in
    // which Matching takes it.
    QList<Matching::DesktopItem> pairs;
    const QList<DesktopConfig> desktops = store.desktops();
    for (qsizetype i = 0; i < desktops.size(); ++i) {
        for (const LaunchItem &item : desktops[i].items)
            pairs.append({i + 1, item});
    }
    // A layout without items prints nothing, not even the heading.
    if (pairs.isEmpty())
        return;
    Console::print(QStringLiteral("\nSaved layout vs. open windows:"));

    // Every desktop number refers to the display seen right after the scan.
    const QList<SpaceRef> regular = display ? regularDesktops(*display) : QList<SpaceRef>();
    // Holds regular by reference, so that list has to outlive each use of the function, as it does
    // here.
    const Matching::DesktopToSpace desktopToSpace =
        [&regular](qint64 number) -> std::optional<quint64> {
        // Saved desktops may outnumber the real ones. With three regular desktops, number 3 gives
        // regular[2] and number 4 gives no space; without a display no number gives one.
        if (number < 1 || number > regular.size())
            return std::nullopt;
        return regular[number - 1].id;
    };
    const Matching::Assignment assignment = Matching::assign(pairs, windows, desktopToSpace, platform);
    for (const Matching::DesktopItem &pair : std::as_const(pairs)) {
        // Desktop number and item id together form the key under which the assignment holds the
        // item's window.
        const Matching::Slot slot{pair.desktop, pair.item.id};
        QString status;
        // There is no default case, so a compiler can warn when a placement is added; until it is
        // handled here, its status would print empty.
        switch (Matching::placement(slot, assignment, desktopToSpace)) {
        case Matching::Placement::missing:
            status = QStringLiteral("✗ missing → would open");
            break;
        case Matching::Placement::inPlace:
            status = QStringLiteral("✓ in place");
            break;
        case Matching::Placement::elsewhere:
            status = QStringLiteral("↪ on another desktop → would move");
            break;
        }
        // Only the number goes through arg(). Names and labels are appended afterwards, so a "%1"
        // inside them stays as it is.
        QString line = QStringLiteral("  %1 ").arg(pair.desktop) + store.desktopName(pair.desktop)
                       + QStringLiteral(": ") + label(pair.item, platform) + QStringLiteral(" — ")
                       + status;
        // Only an item that was given a window has an entry, so the title appears just for those.
        if (const auto window = assignment.constFind(slot); window != assignment.cend())
            line += QStringLiteral(" (") + shownTitle(window->title) + u')';
        Console::print(line);
    }
}

} // namespace

void printDumpReport(Platform &platform, DesktopSystem &desktops, Store &store)
{
    // Access, desktop order and shortcuts are a Mac's to settle; elsewhere they say nothing.
    if (desktops.hasDesktopConditions()) {
        Console::print(QStringLiteral("Accessibility trusted: ") + yesNo(desktops.isTrusted()));
        printDesktopSettings(desktops);
    }
    printDisplays(desktops);
    // A missing number is reported as "full screen", the usual case of a current space that is no
    // regular desktop.
    const auto active = desktops.currentDesktopNumber();
    Console::print(QStringLiteral("Active desktop: ")
                   + (active ? QString::number(*active) : QStringLiteral("full screen")));

    // Times the scan alone, not the printing: 1,234,000,000 ns become 1.234 and print as "1.23s".
    QElapsedTimer timer;
    timer.start();
    const QList<WindowInfo> windows = desktops.scanWindows();
    const double scanSeconds = double(timer.nsecsElapsed()) / 1e9;
    Console::print(QStringLiteral("\n%1 windows (scanned in ").arg(windows.size())
                   + QString::asprintf("%.2f", scanSeconds) + QStringLiteral("s)"));

    // Read once and passed on, so that the desktop numbers in all three sections refer to the same
    // list of spaces.
    const std::optional<DisplaySpaces> display = desktops.currentDisplay();
    printWindows(windows, display);
    printCaptureSuggestion(platform, windows, display);
    printSavedLayout(platform, store, windows, display);
}
