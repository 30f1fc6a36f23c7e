#pragma once

#include <QString>

#include <array>
#include <optional>

// The panes of the settings window, in the order the sidebar lists them.
enum class SettingsPane { general, setup, updates, about };

inline constexpr std::array<SettingsPane, 4> settingsPanes{SettingsPane::general, SettingsPane::setup,
                                                           SettingsPane::updates, SettingsPane::about};

// "General", "Setup", "Updates", "About": the pane's name and its title.
QString settingsPaneTitle(SettingsPane pane);
// The pane whose title is name, ignoring case ("--show updates").
std::optional<SettingsPane> settingsPaneNamed(const QString &name);
