#pragma once

#include "windows/DesktopAccess.h"
#include "windows/EditorContext.h"
#include "windows/EditorRules.h"

#include <QWidget>

class ItemList;
class ItemListModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// One desktop of the layout: its name, the Go, Capture and Restore actions, and its items.
// Made afresh for each desktop shown, so no row starts open.
class DesktopDetail : public QWidget {
    Q_OBJECT
public:
    DesktopDetail(const EditorContext &context, const QUuid &desktopID, QWidget *parent = nullptr);

    QUuid desktopID() const { return m_desktop.id(); }
    // The window's default button.
    QPushButton *restoreButton() const { return m_restore; }
    // Appends a new item of that kind and opens its row; a cancelled chooser adds nothing.
    void addItem(NewItem entry);

private:
    void refresh();
    void refreshActions();
    qint64 number() const;
    void goToDesktop();
    void capture();
    void restore();

    const EditorContext &m_context;
    DesktopAccess m_desktop;
    ItemListModel *m_items;
    QLineEdit *m_name;
    QLabel *m_caption;
    QPushButton *m_go;
    QPushButton *m_restore;
    QStackedWidget *m_body;
    QWidget *m_empty;
    QWidget *m_list;
    ItemList *m_itemList;
};
