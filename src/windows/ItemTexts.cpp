/*
 * Works out the wording and symbols that the item list and form show, from an item or its kind.
 * The functions keep no state; those that name an app look it up through the workspace. In the
 * switches over kinds, the command case breaks out to the return at the end, so each path yields a
 * value.
 */
#include "windows/ItemTexts.h"

#include "platform/Platform.h"

QString itemSubtitle(const LaunchItem &item, Platform &platform)
{
    QStringList parts;
    switch (item.kind) {
    case ItemKind::open: {
        const auto app = appDisplayName(windowApp(item, platform), platform.workspace());
        parts.append(app ? QStringLiteral("Open in ") + *app : QStringLiteral("Open"));
        break;
    }
    case ItemKind::app:
        parts.append(QStringLiteral("App"));
        break;
    case ItemKind::command:
        parts.append(QStringLiteral("Command"));
        break;
    }
    // The match is added only when there is one. An open item with the app Editor and the match
    // notes reads “Open in Editor · title contains “notes””.
    if (!item.match.isEmpty())
        parts.append(QStringLiteral("title contains “") + item.match + u'”');
    return parts.join(QStringLiteral(" · "));
}

QString appFieldText(const LaunchItem &item, Workspace &workspace)
{
    // A name that can be found wins for every kind; the texts below stand in when there is none,
    // and say what leaving the field empty means for that kind.
    if (const auto name = appDisplayName(item.appBundleID, workspace))
        return *name;
    switch (item.kind) {
    case ItemKind::open:
        return QStringLiteral("Default app");
    case ItemKind::app:
        return QStringLiteral("Choose an app");
    case ItemKind::command:
        break;
    }
    return QStringLiteral("None (optional)");
}

bool appFieldIsChosen(const LaunchItem &item)
{
    return item.appBundleID.has_value();
}

// An app item offers no Clear even when an app is set, because there the app is what the user is
// asked to choose. For the other kinds it is optional and can be taken away.
bool offersClear(const LaunchItem &item)
{
    return item.appBundleID && item.kind != ItemKind::app;
}

QString kindTitle(ItemKind kind)
{
    switch (kind) {
    case ItemKind::open:
        return QStringLiteral("Open file, folder or URL");
    case ItemKind::app:
        return QStringLiteral("App");
    case ItemKind::command:
        break;
    }
    return QStringLiteral("Shell command");
}

QString appRowTitle(ItemKind kind)
{
    return kind == ItemKind::open ? QStringLiteral("Open with") : QStringLiteral("App");
}

QString matchPlaceholder(ItemKind kind)
{
    switch (kind) {
    case ItemKind::open:
        return QStringLiteral("Optional — folder/file name is used by default");
    case ItemKind::app:
        return QStringLiteral("Optional — any window of the app");
    case ItemKind::command:
        break;
    }
    return QStringLiteral("Recommended, otherwise it runs on every restore");
}

Symbol kindSymbol(ItemKind kind)
{
    switch (kind) {
    case ItemKind::open:
        return Symbol::doc;
    case ItemKind::app:
        return Symbol::app;
    case ItemKind::command:
        break;
    }
    return Symbol::terminal;
}
