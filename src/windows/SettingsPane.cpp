/*
 * Maps panes to their titles and back; the lookup compares against the same titles, so a renamed
 * pane changes both directions.
 */
#include "windows/SettingsPane.h"

QString settingsPaneTitle(SettingsPane pane)
{
    switch (pane) {
    case SettingsPane::general:
        return QStringLiteral("General");
    case SettingsPane::setup:
        return QStringLiteral("Setup");
    case SettingsPane::updates:
        return QStringLiteral("Updates");
    case SettingsPane::about:
        break;
    }
    return QStringLiteral("About");
}

std::optional<SettingsPane> settingsPaneNamed(const QString &name)
{
    for (SettingsPane pane : settingsPanes) {
        if (settingsPaneTitle(pane).compare(name, Qt::CaseInsensitive) == 0)
            return pane;
    }
    // An unknown or empty name matches no title and gives no pane.
    return std::nullopt;
}
