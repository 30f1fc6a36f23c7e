#pragma once

#include <QHash>
#include <QScrollArea>
#include <QSet>
#include <QUuid>

class Choosers;
class ItemListModel;
class ItemRow;
class Platform;
class QVBoxLayout;

// A desktop's items as disclosure rows on an inset card, in the model's order. Rows are
// dragged by their closed part to reorder them; which rows are open is kept by item id.
class ItemList : public QScrollArea {
    Q_OBJECT
public:
    ItemList(ItemListModel &model, Platform &platform, Choosers &choosers, QWidget *parent = nullptr);

    // Opens the item's row, now or when it appears.
    void expand(const QUuid &id);
    QList<ItemRow *> rows() const { return m_rows; }
    // Where a drop at a point of the viewport lands: before this row, or at the end.
    int dropRow(const QPoint &viewportPoint) const;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Brings the rows in line with the model: rows of items still there are kept (with their
    // open state and focus), new ones made, gone ones removed.
    void arrange();
    ItemRow *makeRow();
    void drag(ItemRow *row);
    void showDropIndicator(int row);

    ItemListModel &m_model;
    Platform &m_platform;
    Choosers &m_choosers;
    QWidget *m_card;
    QVBoxLayout *m_cardLayout;
    QWidget *m_dropIndicator;
    QList<ItemRow *> m_rows;
    QSet<QUuid> m_expanded;
};
