/*
 * Builds the status menu as plain data from a StatusMenuFacts and keeps no state between calls.
 * statusMenuEntries() joins the groups from top to bottom, with helpers for the desktops, the
 * restores, the last report and the setup warnings; an optional group with nothing to say adds no
 * separator either. Entries carry a MenuAction for whoever performs them, and menuTrace() writes
 * such a list out as JSON.
 */
#include "menubar/StatusMenu.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// Report lines offered under "Last Restore".
constexpr qsizetype reportLinesShown = 40;
const QString warningSign = QStringLiteral("⚠︎ ");

MenuEntry separator()
{
    MenuEntry entry;
    entry.separator = true;
    return entry;
}

// An entry starts out enabled exactly when it has an action; callers that need something else,
// such as lastRestoreItem(), set enabled afterwards.
MenuEntry item(const QString &title, MenuAction action, const QString &key = {})
{
    MenuEntry entry;
    entry.title = title;
    entry.action = action;
    entry.enabled = action != MenuAction::none;
    entry.key = key;
    return entry;
}

MenuEntry disabledItem(const QString &title)
{
    return item(title, MenuAction::none);
}

QList<MenuEntry> desktopItems(const StatusMenuFacts &facts)
{
    QList<MenuEntry> items;
    // Covers the desktops that exist and those the layout describes, with at least one row. With 3
    // existing and 5 in the layout, rows 1 to 5 appear, and rows 4 and 5 are disabled and marked
    // as not created yet.
    const qint64 last = std::max<qint64>({facts.existingDesktops, facts.layoutDesktops, 1});
    for (qint64 number = 1; number <= last; ++number) {
        const bool exists = number <= facts.existingDesktops;
        QString title = QString::number(number) + QStringLiteral("  ") + facts.desktopName(number);
        if (!exists)
            title += QStringLiteral("  (not created yet)");
        MenuEntry entry = item(title, exists ? MenuAction::goToDesktop : MenuAction::none);
        entry.tag = number;
        // Without a current desktop the comparison is false for each row, so none is checked.
        entry.checked = facts.currentDesktop == number;
        items.append(entry);
    }
    return items;
}

QList<MenuEntry> restoreItems(const StatusMenuFacts &facts)
{
    // While a restore runs, cancelling it takes the place of the items that would start another.
    if (facts.restoring)
        return {item(QStringLiteral("Cancel Restore"), MenuAction::cancelRestore)};
    QList<MenuEntry> items{item(QStringLiteral("Restore Layout"), MenuAction::restoreAll, QStringLiteral("r"))};
    if (facts.currentDesktop)
        items.append(item(QStringLiteral("Restore “") + facts.desktopName(*facts.currentDesktop)
                              + QStringLiteral("” Only"),
                          MenuAction::restoreCurrent));
    return items;
}

MenuEntry lastRestoreItem(const QList<ReportLine> &report)
{
    MenuEntry entry = item(QStringLiteral("Last Restore"), MenuAction::none);
    // item() disables an entry without an action, and the submenu of a disabled entry could not be
    // opened.
    entry.enabled = true;
    // Keeps the end of the report: 55 lines start at index 15, which leaves the last 40. For a
    // shorter report the difference is negative, and the maximum makes it start at 0.
    for (const ReportLine &line : report.mid(std::max<qsizetype>(0, report.size() - reportLinesShown)))
        entry.submenu.append(disabledItem((line.isProblem ? warningSign : QString()) + line.text));
    return entry;
}

// The texts need not be told apart later, as statusMenuEntries() gives each of them the same
// action, openSetup.
QStringList setupWarnings(const StatusMenuFacts &facts)
{
    QStringList warnings;
    if (!facts.inApplications)
        warnings.append(QStringLiteral("Move Tovali to Applications…"));
    if (!facts.trusted)
        warnings.append(facts.needsShellExtension ? QStringLiteral("Install the GNOME Shell Extension…")
                                                  : QStringLiteral("Allow Accessibility Access…"));
    if (facts.reordersDesktops)
        warnings.append(QStringLiteral("macOS reorders desktops by recent use — Fix…"));
    if (!facts.shortcutsAvailable)
        warnings.append(QStringLiteral("Desktop switching shortcuts are off…"));
    return warnings;
}

// The action and tag are left out, so two entries that differ in nothing else trace alike.
QJsonValue traceOf(const MenuEntry &entry)
{
    if (entry.separator)
        return QStringLiteral("-");
    QJsonObject object{{QStringLiteral("title"), entry.title},
                       {QStringLiteral("enabled"), entry.enabled},
                       {QStringLiteral("checked"), entry.checked},
                       {QStringLiteral("key"), entry.key}};
    if (!entry.submenu.isEmpty()) {
        QJsonArray items;
        for (const MenuEntry &inner : entry.submenu)
            items.append(traceOf(inner));
        object.insert(QStringLiteral("items"), items);
    }
    return object;
}

} // namespace

QList<MenuEntry> statusMenuEntries(const StatusMenuFacts &facts)
{
    QList<MenuEntry> entries;
    // This row has the same action as "Check for Updates…" further down, but stays enabled
    // whatever canCheckForUpdates says.
    if (facts.pendingVersion) {
        entries.append(item(QStringLiteral("Update to Tovali ") + *facts.pendingVersion + u'…',
                            MenuAction::checkForUpdates));
        entries.append(separator());
    }
    // A layout that could not be read or written stays in sight: the user's changes are at
    // stake.
    for (const std::optional<QString> &error : {facts.loadError, facts.saveError}) {
        if (error) {
            entries.append(disabledItem(warningSign + *error));
            entries.append(separator());
        }
    }
    if (facts.conflictFile) {
        entries.append(disabledItem(warningSign + *facts.conflictFile
                                    + QStringLiteral(" was changed by another program")));
        entries.append(item(QStringLiteral("Reload the File"), MenuAction::reloadLayout));
        entries.append(item(QStringLiteral("Keep Tovali’s Version"), MenuAction::keepOwnLayout));
        entries.append(separator());
    }
    entries.append(desktopItems(facts));
    entries.append(separator());
    entries.append(restoreItems(facts));
    entries.append(item(QStringLiteral("Rename This Desktop…"), MenuAction::renameCurrent));
    entries.append(item(QStringLiteral("Edit Layout…"), MenuAction::openEditor, QStringLiteral("e")));
    entries.append(item(QStringLiteral("Capture Open Windows…"), MenuAction::captureAll));
    // Before there is a report the item is left out, so its submenu is not empty when it appears.
    if (!facts.report.isEmpty())
        entries.append(lastRestoreItem(facts.report));
    if (const QStringList warnings = setupWarnings(facts); !warnings.isEmpty()) {
        entries.append(separator());
        for (const QString &warning : warnings)
            entries.append(item(warningSign + warning, MenuAction::openSetup));
    }
    entries.append(separator());
    entries.append(item(QStringLiteral("Settings…"), MenuAction::openSettings, QStringLiteral(",")));
    // item() enables the entry because it has an action, so the facts must override that here.
    MenuEntry updates = item(QStringLiteral("Check for Updates…"), MenuAction::checkForUpdates);
    updates.enabled = facts.canCheckForUpdates;
    entries.append(updates);
    entries.append(item(QStringLiteral("About Tovali"), MenuAction::openAbout));
    entries.append(item(QStringLiteral("Quit Tovali"), MenuAction::quit, QStringLiteral("q")));
    return entries;
}

// Compact JSON puts the whole menu on one line, with line breaks inside titles escaped.
QString menuTrace(const QList<MenuEntry> &entries)
{
    QJsonArray items;
    for (const MenuEntry &entry : entries)
        items.append(traceOf(entry));
    return QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact));
}
