/*
 * Interprets layout items: what an item's target refers to, which app its windows belong to and
 * what text names it. Most of it builds on isWebURL, which separates web targets from paths, and
 * on targetURL, which turns either into a QUrl. Questions about installed apps go to the
 * platform's workspace, and an absent answer is passed on as an empty optional.
 */
#include "model/LaunchItem.h"

#include "core/Paths.h"
#include "platform/Platform.h"

#include <QRegularExpression>

QString kindWord(ItemKind kind)
{
    switch (kind) {
    case ItemKind::app:
        return QStringLiteral("app");
    case ItemKind::command:
        return QStringLiteral("command");
    case ItemKind::open:
        // Leaves the switch for the shared return, which also serves a value outside the
        // enumerators.
        break;
    }
    return QStringLiteral("open");
}

ItemKind kindFromWord(const QString &word)
{
    const QString lower = word.toLower();
    if (lower == u"app")
        return ItemKind::app;
    if (lower == u"command")
        return ItemKind::command;
    return ItemKind::open;
}

bool isWebURL(const LaunchItem &item)
{
    if (item.kind != ItemKind::open)
        return false;
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]*):"));
    const auto found = scheme.match(item.target);
    if (!found.hasMatch())
        return false;
    const QString name = found.captured(1);
    return name.size() >= 2 && name != u"file" && QUrl(item.target).isValid();
}

std::optional<QUrl> targetURL(const LaunchItem &item, const QString &home)
{
    if (item.kind != ItemKind::open || item.target.isEmpty())
        return std::nullopt;
    if (isWebURL(item))
        return QUrl(item.target);
    return QUrl::fromLocalFile(Paths::expandTilde(item.target, home));
}

// The item's id is left out, so the same thing captured again under a new id still matches. An
// absent and an empty bundle id give the same key.
QString itemKey(const LaunchItem &item)
{
    return kindWord(item.kind) + u'|' + item.appBundleID.value_or(QString()) + u'|' + item.target
           + u'|' + item.match;
}

std::optional<QString> appURL(const std::optional<QString> &bundleID, Workspace &workspace)
{
    if (!bundleID || bundleID->isEmpty())
        return std::nullopt;
    return workspace.applicationPath(*bundleID);
}


// A bundle id set on the item wins. Without one, only an open item can be resolved, through the
// app the workspace names for its target; an app or command item yields none.
std::optional<QString> windowApp(const LaunchItem &item, Platform &platform)
{
    if (item.appBundleID && !item.appBundleID->isEmpty())
        return item.appBundleID;
    if (item.kind != ItemKind::open)
        return std::nullopt;
    const auto url = targetURL(item, platform.folders().home());
    if (!url)
        return std::nullopt;
    const auto app = platform.workspace().applicationToOpen(*url);
    if (!app)
        return std::nullopt;
    return platform.workspace().bundleIdentifier(*app);
}

std::optional<QString> appDisplayName(const std::optional<QString> &bundleID, Workspace &workspace)
{
    const auto path = appURL(bundleID, workspace);
    if (!path)
        return std::nullopt;
    return workspace.displayName(*path).remove(QStringLiteral(".app"));
}

QString label(const LaunchItem &item, Platform &platform)
{
    switch (item.kind) {
    case ItemKind::open: {
        if (isWebURL(item))
            return item.target;
        const QString home = platform.folders().home();
        const QString shown = Paths::abbreviateWithTilde(Paths::expandTilde(item.target, home), home);
        return shown.isEmpty() ? QStringLiteral("(nothing)") : shown;
    }
    case ItemKind::app:
        if (!item.appBundleID)
            return QStringLiteral("App");
        // An app that is not installed is named by its raw bundle id.
        return appDisplayName(item.appBundleID, platform.workspace()).value_or(*item.appBundleID);
    case ItemKind::command:
        return item.target.isEmpty() ? QStringLiteral("(empty command)") : item.target;
    }
    return item.target;
}
