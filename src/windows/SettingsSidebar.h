#pragma once

#include "windows/SettingsPane.h"

#include <QListWidget>

// The settings window's list of panes. A row can carry a badge, a short mark that asks for
// the user's attention.
class SettingsSidebar : public QListWidget {
    Q_OBJECT
public:
    static constexpr int width = 170;
    static constexpr int BadgeRole = Qt::UserRole + 1;

    explicit SettingsSidebar(QWidget *parent = nullptr);

    QListWidgetItem *row(SettingsPane pane) const;
    // Marks the pane's row as selected, or none; tells no one.
    void setPane(std::optional<SettingsPane> pane);
    void setBadge(SettingsPane pane, const QString &badge);

signals:
    // The user picked a pane, or cleared the selection.
    void paneChosen(std::optional<SettingsPane> pane);

private:
    bool m_showing = false;
};
