/*
 * Works out what the editor selects, adds and removes from the arguments alone. The list functions
 * leave their input untouched and return a result, so the layout changes only when the caller
 * writes that result to the store. Desktop numbers count from 1 while list indexes count from 0.
 * An empty optional means there is nothing to select, remove or add.
 */
#include "windows/EditorRules.h"

#include "core/Paths.h"

#include <algorithm>

std::optional<QUuid> initialSelection(const std::optional<QUuid> &selection,
                                      const QList<DesktopConfig> &desktops,
                                      std::optional<qint64> currentDesktop)
{
    if (selection)
        return selection;
    if (desktops.isEmpty())
        return std::nullopt;
    const qint64 number = currentDesktop.value_or(1);
    // With three desktops, current desktop 2 gives index 1, while 5 is past the end and falls
    // through to the first.
    if (number >= 1 && number <= desktops.size())
        return desktops[number - 1].id;
    return desktops.first().id;
}

DesktopConfig newDesktop(const QList<DesktopConfig> &desktops)
{
    // Three desktops give "Desktop 4". The fresh id is what identifies the desktop; names can
    // repeat after removals.
    return {QUuid::createUuid(), QStringLiteral("Desktop ") + QString::number(desktops.size() + 1), {}};
}

std::optional<DesktopRemoval> removeDesktop(const QList<DesktopConfig> &desktops,
                                            const std::optional<QUuid> &selection)
{
    if (!selection)
        return std::nullopt;
    const auto found = std::find_if(desktops.cbegin(), desktops.cend(),
                                    [&](const DesktopConfig &desktop) { return desktop.id == *selection; });
    if (found == desktops.cend())
        return std::nullopt;
    DesktopRemoval removal{desktops, std::nullopt};
    const qsizetype index = found - desktops.cbegin();
    removal.desktops.removeAt(index);
    // Of A, B and C, removing C (index 2) selects B; removing A gives max(-1, 0) = 0, which is B
    // in the shortened list. Removing the last one left selects nothing.
    if (!removal.desktops.isEmpty())
        removal.selection = removal.desktops[std::max<qsizetype>(index - 1, 0)].id;
    return removal;
}

bool canGoToDesktop(qint64 number, qsizetype systemDesktops)
{
    return number >= 1 && number <= systemDesktops;
}

QString newItemTitle(NewItem entry)
{
    switch (entry) {
    case NewItem::fileOrFolder:
        return QStringLiteral("Folder or File…");
    case NewItem::app:
        return QStringLiteral("App…");
    case NewItem::url:
        return QStringLiteral("URL");
    case NewItem::shellCommand:
        break;
    }
    return QStringLiteral("Shell Command");
}

std::optional<LaunchItem> newItem(NewItem entry, const std::optional<QString> &choice,
                                  const QString &home)
{
    LaunchItem item;
    // File and URL entries keep the default kind and fill in target; the other two set the kind.
    switch (entry) {
    case NewItem::fileOrFolder:
        if (!choice)
            return std::nullopt;
        item.target = Paths::abbreviateWithTilde(*choice, home);
        break;
    case NewItem::app:
        if (!choice || choice->isEmpty())
            return std::nullopt;
        item.kind = ItemKind::app;
        item.appBundleID = choice;
        break;
    case NewItem::url:
        item.target = QStringLiteral("https://");
        break;
    case NewItem::shellCommand:
        item.kind = ItemKind::command;
        break;
    }
    return item;
}
