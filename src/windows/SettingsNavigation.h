#pragma once

#include "windows/SettingsPane.h"

#include <QObject>

// Which pane the settings window shows. The application owns it and sets it from its menu
// and from "--show"; the window follows it, and sets it when the user picks a pane.
class SettingsNavigation : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<SettingsPane> pane READ pane WRITE setPane NOTIFY paneChanged)

public:
    using QObject::QObject;

    // None when the user cleared the sidebar's selection.
    std::optional<SettingsPane> pane() const { return m_pane; }
    void setPane(std::optional<SettingsPane> pane);

signals:
    void paneChanged();

private:
    std::optional<SettingsPane> m_pane = SettingsPane::general;
};
