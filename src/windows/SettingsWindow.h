#pragma once

#include "windows/SettingsContext.h"
#include "windows/SettingsPane.h"

#include <QSize>
#include <QWidget>

#include <map>

class QLabel;
class SettingsSidebar;

// The settings: a sidebar of panes and the chosen pane beside it. Which pane shows is the
// navigation's, so the application can turn the window to a pane from outside.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    // The application keeps the window, and its frame, under this key.
    static inline const QString key = QStringLiteral("settings");
    static inline const QString title = QStringLiteral("Tovali Settings");
    static constexpr QSize contentSize{760, 560};
    static constexpr QSize minimumContentSize{680, 500};

    explicit SettingsWindow(SettingsContext context, QWidget *parent = nullptr);

    // The pane on screen: the navigation's, or General while none is chosen.
    SettingsPane shownPane() const;

private:
    void showPane();
    void showBadge();

    SettingsContext m_context;
    SettingsSidebar *m_sidebar;
    QLabel *m_title;
    std::map<SettingsPane, QWidget *> m_panes;
};
