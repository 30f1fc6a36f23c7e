/*
 * Stores the pane and signals each call, even without a change.
 */
#include "windows/SettingsNavigation.h"

void SettingsNavigation::setPane(std::optional<SettingsPane> pane)
{
    m_pane = pane;
    emit paneChanged();
}
