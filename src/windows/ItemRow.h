#pragma once

#include "model/LaunchItem.h"

#include <QWidget>

class Choosers;
class ElidedLabel;
class ItemForm;
class Platform;
class QLabel;
class QToolButton;

// One item of the list as a disclosure row. Closed: the item's icon, label and subtitle and
// a trash button; open: its form below. A click on the closed part opens or closes it;
// pressing and moving there starts a drag.
class ItemRow : public QWidget {
    Q_OBJECT
public:
    ItemRow(Platform &platform, Choosers &choosers, QWidget *parent = nullptr);

    QUuid itemID() const { return m_item.id; }
    // The item with the texts and icon the list shows for it (a null icon: none of its app).
    void setItem(const LaunchItem &item, const QString &label, const QString &subtitle, const QIcon &icon);

    bool isExpanded() const;
    void setExpanded(bool expanded);
    // The closed part, which a drag shows under the pointer.
    QWidget *header() const { return m_header; }

signals:
    void edited(const LaunchItem &item);
    void deleteRequested(const QUuid &id);
    void expandedChanged(const QUuid &id, bool expanded);
    void dragRequested(ItemRow *row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void toggle();

    LaunchItem m_item;
    QWidget *m_header;
    QToolButton *m_disclosure;
    QLabel *m_icon;
    ElidedLabel *m_label;
    ElidedLabel *m_subtitle;
    ItemForm *m_form;
    QPoint m_pressedAt;
    bool m_pressed = false;
};
