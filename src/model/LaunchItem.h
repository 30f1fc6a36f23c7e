#pragma once

#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

class Platform;
class Workspace;

// What a layout item does; listed in this order wherever all kinds are offered.
enum class ItemKind { open, app, command };

// "open", "app" or "command".
QString kindWord(ItemKind kind);
// Case-insensitive; any word other than "app" and "command" is open.
ItemKind kindFromWord(const QString &word);

// One thing that should be open on a desktop.
struct LaunchItem {
    QUuid id = QUuid::createUuid();
    ItemKind kind = ItemKind::open;
    // open: the app to open the target with; app: the app; command: the app whose window
    // the command produces.
    std::optional<QString> appBundleID;
    // open: a path (maybe "~/…") or a URL; command: the shell command line.
    QString target;
    // Text that identifies the item's window by its title; empty: by its document.
    QString match;

    friend bool operator==(const LaunchItem &, const LaunchItem &) = default;
};

// An open item whose target is a URL with a scheme of two or more characters other than "file".
bool isWebURL(const LaunchItem &item);
// open items with a target: the web URL, or a file URL of the "~"-expanded path.
std::optional<QUrl> targetURL(const LaunchItem &item, const QString &home);
// kind|bundle id|target|match: items with equal keys are the same thing.
QString itemKey(const LaunchItem &item);

// The installed app with this bundle id; none for an absent or empty id.
std::optional<QString> appURL(const std::optional<QString> &bundleID, Workspace &workspace);
// The bundle id whose windows belong to the item.
std::optional<QString> windowApp(const LaunchItem &item, Platform &platform);
// The text that names the item in reports, menus and the editor.
QString label(const LaunchItem &item, Platform &platform);
// The display name of an installed app without ".app"; none when it is not installed.
std::optional<QString> appDisplayName(const std::optional<QString> &bundleID, Workspace &workspace);
