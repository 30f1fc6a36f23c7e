#pragma once

#include "menubar/StatusMenu.h"

#include <QStringList>

// A menu's titles in order, "-" for each separator: what a user reads down the menu.
inline QStringList menuTitles(const QList<MenuEntry> &entries)
{
    QStringList titles;
    for (const MenuEntry &entry : entries)
        titles.append(entry.separator ? QStringLiteral("-") : entry.title);
    return titles;
}
