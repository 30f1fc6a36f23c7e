#pragma once

#include <QUuid>
#include <QWidget>

#include <optional>

class DesktopListModel;
class QListView;
class QToolButton;
class Store;
struct SystemWords;

// The editor's left column: the layout's desktops under "Desktops", reordered by dragging,
// and the buttons that add and remove desktops.
class DesktopSidebar : public QWidget {
    Q_OBJECT
public:
    DesktopSidebar(Store &store, const SystemWords &words, QWidget *parent = nullptr);

    // Marks the selected desktop; the list follows it through reorders and resets.
    void setSelection(const std::optional<QUuid> &id);

signals:
    // The user picked a desktop in the list, or none.
    void desktopChosen(const std::optional<QUuid> &id);
    void addRequested();
    void removeRequested();

private:
    void showSelection();

    DesktopListModel *m_model;
    QListView *m_list;
    QToolButton *m_remove;
    std::optional<QUuid> m_selection;
    bool m_showing = false;
};
