/*
 * Turns open windows into layout items, desktop by desktop. Each window becomes either an "open"
 * item, which points at a document or project on disk, or an "app" item, which knows the window by
 * a piece of its title. The kind of app decides which source is asked first: nothing for browsers,
 * the recent projects for IDEs, the window's document for others. Capturing then sorts the windows
 * of each desktop, drops titles that are not needed and removes duplicates.
 */
#include "matching/Capture.h"

#include "core/Paths.h"
#include "desktops/DesktopSystem.h"
#include "matching/JetBrainsRecents.h"
#include "platform/Platform.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

// Mac bundle ids, then the desktop-entry ids of Linux apps.
const QSet<QString> browserBundleIDs{
    QStringLiteral("org.mozilla.firefox"),     QStringLiteral("com.google.Chrome"),
    QStringLiteral("com.apple.Safari"),        QStringLiteral("company.thebrowser.Browser"),
    QStringLiteral("com.brave.Browser"),       QStringLiteral("com.microsoft.edgemac"),
    QStringLiteral("com.vivaldi.Vivaldi"),     QStringLiteral("app.zen-browser.zen"),
    QStringLiteral("firefox"),                 QStringLiteral("firefox-esr"),
    QStringLiteral("chromium"),                QStringLiteral("google-chrome"),
    QStringLiteral("brave-browser"),           QStringLiteral("microsoft-edge"),
    QStringLiteral("vivaldi-stable"),          QStringLiteral("org.gnome.Epiphany"),
};

// Compared whole and case-sensitively, so an app known by different ids on different systems needs
// an entry for each, as kitty has.
const QSet<QString> terminalBundleIDs{
    QStringLiteral("com.mitchellh.ghostty"),  QStringLiteral("com.apple.Terminal"),
    QStringLiteral("com.googlecode.iterm2"),  QStringLiteral("com.github.wez.wezterm"),
    QStringLiteral("net.kovidgoyal.kitty"),   QStringLiteral("org.alacritty"),
    QStringLiteral("dev.warp.Warp-Stable"),
    QStringLiteral("debian-xterm"),           QStringLiteral("debian-uxterm"),
    QStringLiteral("xterm"),                  QStringLiteral("uxterm"),
    QStringLiteral("org.gnome.Terminal"),     QStringLiteral("org.gnome.Console"),
    QStringLiteral("org.kde.konsole"),        QStringLiteral("xfce4-terminal"),
    QStringLiteral("org.xfce.terminal"),      QStringLiteral("mate-terminal"),
    QStringLiteral("lxterminal"),             QStringLiteral("terminator"),
    QStringLiteral("com.gexperts.Tilix"),     QStringLiteral("kitty"),
    QStringLiteral("Alacritty"),              QStringLiteral("org.wezfurlong.wezterm"),
    QStringLiteral("foot"),
};

const QString xcodeBundleID = QStringLiteral("com.apple.dt.Xcode");

// A window without a bundle id belongs to no set.
bool bundleIn(const WindowInfo &window, const QSet<QString> &set)
{
    return window.bundleID && set.contains(*window.bundleID);
}

LaunchItem appItem(const WindowInfo &window, const QString &match)
{
    LaunchItem item;
    item.kind = ItemKind::app;
    item.appBundleID = window.bundleID;
    item.match = match;
    return item;
}

LaunchItem openItem(const WindowInfo &window, const QString &path, const QString &home)
{
    LaunchItem item;
    item.kind = ItemKind::open;
    item.appBundleID = window.bundleID;
    item.target = Paths::abbreviateWithTilde(path, home);
    return item;
}

// The document item of a window, or none when the title has to speak for it.
std::optional<LaunchItem> documentItem(const WindowInfo &window, const QString &home)
{
    // Remote documents have no path that could be checked on disk, so they are left to the title.
    if (!window.document || !window.document->isLocalFile())
        return std::nullopt;
    const QString document = Paths::standardized(window.document->toLocalFile());
    const QFileInfo onDisk(document);
    // A document deleted or moved since it was opened could not be opened again from the layout.
    if (document.isEmpty() || !onDisk.exists())
        return std::nullopt;
    // Xcode windows are saved as the project found for the document. When none is found, the
    // document goes through the ordinary steps below.
    if (window.bundleID == xcodeBundleID) {
        if (const auto project = findXcodeProject(document, home))
            return openItem(window, *project, home);
    }
    // A terminal's file is whatever it happens to show; its folder is where it works.
    if (!onDisk.isDir() && bundleIn(window, terminalBundleIDs))
        return std::nullopt;
    return openItem(window, document, home);
}

// Windows without a bundle id are counted under the app name instead.
QString appKey(const WindowInfo &window)
{
    return window.bundleID.value_or(window.appName);
}

} // namespace

// The order of the checks matters. Browsers come first, so a local page open in one is not saved
// as a document; IDEs come before the document check, so the project is saved rather than the file
// being edited.
LaunchItem itemForWindow(const WindowInfo &window, Platform &platform)
{
    if (bundleIn(window, browserBundleIDs))
        return appItem(window, {});

    const QString home = platform.folders().home();
    if (window.bundleID && JetBrainsRecents::isIDE(*window.bundleID)) {
        const QString segment = JetBrainsRecents::leadingTitleSegment(window.title);
        // For a title such as "shop – main.go" the segment is "shop". If the recent projects know
        // it, its path is saved; otherwise the segment itself becomes the match.
        if (const auto project = JetBrainsRecents::lookup(segment, window.bundleID, platform))
            return openItem(window, *project, home);
        return appItem(window, segment);
    }

    if (auto item = documentItem(window, home))
        return *item;

    const QString segment = JetBrainsRecents::leadingTitleSegment(window.title);
    // A title that only repeats the app name tells windows apart no better than an empty match.
    return appItem(window, segment == window.appName ? QString() : segment);
}

// The display is checked first, so without one no scan is made.
QList<QList<LaunchItem>> captureWindows(Platform &platform, DesktopSystem &system)
{
    const auto display = system.currentDisplay();
    if (!display)
        return {};
    return captureWindows(platform, system.scanWindows(), *display);
}

QList<QList<LaunchItem>> captureWindows(Platform &platform, const QList<WindowInfo> &windows,
                                        const DisplaySpaces &display)
{

    // Counts all scanned windows, also those on other displays or on several spaces. An app with
    // one window here and another elsewhere therefore keeps its title match.
    QHash<QString, int> windowsPerApp;
    for (const WindowInfo &window : windows)
        ++windowsPerApp[appKey(window)];

    QList<QList<LaunchItem>> desktops;
    for (const SpaceRef &desktop : regularDesktops(display)) {
        QList<WindowInfo> here;
        // Takes only windows on exactly this one space. A window shown on several desktops, or on
        // none, belongs to no single desktop and is left out.
        std::copy_if(windows.cbegin(), windows.cend(), std::back_inserter(here),
                     [&](const WindowInfo &window) {
                         return window.spaces.size() == 1 && window.spaces.front() == desktop.id;
                     });
        // Ordering by app and title makes the result independent of the scan order, which may
        // change from one scan to the next.
        std::stable_sort(here.begin(), here.end(), [](const WindowInfo &a, const WindowInfo &b) {
            if (a.appName != b.appName)
                return a.appName < b.appName;
            return a.title < b.title;
        });

        QList<LaunchItem> items;
        QSet<QString> keys;
        for (const WindowInfo &window : here) {
            LaunchItem item = itemForWindow(window, platform);
            // The only window of its app needs no title to be told apart.
            if (item.kind == ItemKind::app && windowsPerApp.value(appKey(window)) == 1)
                item.match.clear();
            // The key is taken after the match may have been cleared, so it describes the item as
            // it will be stored. The first item with a key is kept. The set starts afresh for each
            // desktop, so the same item may appear on two of them.
            const QString key = itemKey(item);
            if (keys.contains(key))
                continue;
            keys.insert(key);
            items.append(item);
        }
        // Appended even when empty: callers read the position in the list as the desktop number
        // minus one.
        desktops.append(items);
    }
    return desktops;
}
