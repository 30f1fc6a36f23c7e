#pragma once

#include <QDialog>

#include <optional>

class QListView;
class QPushButton;
class QSortFilterProxyModel;
class Workspace;

// Picks one of the system's installed apps, by name, with a filter field above the list.
class AppChooser : public QDialog {
    Q_OBJECT
public:
    explicit AppChooser(Workspace &workspace, QWidget *parent = nullptr);

    // The chosen app's bundle id, once accepted; none when the app has none.
    std::optional<QString> chosenBundleID() const;

private:
    QListView *m_list;
    QSortFilterProxyModel *m_filtered;
    QPushButton *m_choose;
};
