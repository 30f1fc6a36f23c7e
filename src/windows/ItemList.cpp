/*
 * Keeps one ItemRow widget for each item of the model and lets the user reorder them by dragging.
 * Changes flow in a circle: a row's signal goes to the model, the model's change signals call
 * arrange, and arrange updates the rows. m_rows holds the widgets in model order, so an index into
 * it is also a model row, which drag and dropRow rely on. Drops are handed to the model, not
 * applied to the widgets.
 */
#include "windows/ItemList.h"

#include "windows/ItemListModel.h"
#include "windows/ItemRow.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The rounded card the rows sit on, with a hairline between rows.
class Card : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath outline;
        // A one pixel pen is centred on its path, so the half pixel inset puts the line on whole
        // pixels: a card 100 wide gets an outline from 0.5 to 99.5 instead of one cut off at the
        // edge.
        outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.fillPath(outline, palette().color(QPalette::Base));
        QColor line = palette().color(QPalette::WindowText);
        line.setAlphaF(0.12);
        painter.setPen(line);
        painter.drawPath(outline);
        const auto children = findChildren<ItemRow *>(Qt::FindDirectChildrenOnly);
        for (const ItemRow *row : children) {
            // The first row starts at the layout's top margin of 2, below the limit of 8, and so
            // gets no line above it. Rows that were removed stay children of the card until they
            // are deleted, and the visibility check leaves them out.
            if (row->isVisible() && row->geometry().top() > 8)
                painter.drawLine(QPointF(12, row->geometry().top()), QPointF(width() - 12, row->geometry().top()));
        }
    }
};

} // namespace

ItemList::ItemList(ItemListModel &model, Platform &platform, Choosers &choosers, QWidget *parent)
    : QScrollArea(parent)
    , m_model(model)
    , m_platform(platform)
    , m_choosers(choosers)
    , m_card(new Card)
    , m_cardLayout(new QVBoxLayout(m_card))
    , m_dropIndicator(new QWidget(m_card))
{
    setObjectName(QStringLiteral("itemList"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area receives its drag and drop events by way of the viewport, so that is the
    // widget that must accept drops. Event positions are in viewport coordinates for the same
    // reason.
    viewport()->setAcceptDrops(true);
    viewport()->setAutoFillBackground(false);

    m_cardLayout->setContentsMargins(0, 2, 0, 2);
    m_cardLayout->setSpacing(0);
    m_dropIndicator->setFixedHeight(2);
    m_dropIndicator->setAutoFillBackground(true);
    m_dropIndicator->setBackgroundRole(QPalette::Highlight);
    // The indicator is a child of the card but not in its layout, so showDropIndicator can place
    // it freely without moving the rows.
    m_dropIndicator->hide();

    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(16, 12, 16, 12);
    contentLayout->addWidget(m_card);
    // The stretch takes up the spare height, which keeps a short card at the top instead of
    // letting it grow with the window.
    contentLayout->addStretch();
    setWidget(content);

    // Every kind of change leads to the same full comparison in arrange, so no handler has to
    // track row numbers.
    connect(&m_model, &QAbstractItemModel::modelReset, this, &ItemList::arrange);
    connect(&m_model, &QAbstractItemModel::rowsInserted, this, &ItemList::arrange);
    connect(&m_model, &QAbstractItemModel::rowsRemoved, this, &ItemList::arrange);
    connect(&m_model, &QAbstractItemModel::rowsMoved, this, &ItemList::arrange);
    connect(&m_model, &QAbstractItemModel::dataChanged, this, &ItemList::arrange);
    // The model filled itself in its own constructor, before these connections existed, so the
    // first pass is made by hand.
    arrange();
}

void ItemList::expand(const QUuid &id)
{
    // The id is stored even when no row has it yet; arrange looks it up when it makes the row.
    // ItemRow::setExpanded sends no signal, so the set has to be updated here directly.
    m_expanded.insert(id);
    for (ItemRow *row : std::as_const(m_rows)) {
        if (row->itemID() == id)
            row->setExpanded(true);
    }
}

void ItemList::arrange()
{
    QHash<QUuid, ItemRow *> existing;
    for (ItemRow *row : std::as_const(m_rows))
        existing.insert(row->itemID(), row);

    QList<ItemRow *> rows;
    for (int i = 0; i < m_model.rowCount(); ++i) {
        const QModelIndex index = m_model.index(i);
        const auto item = index.data(ItemListModel::ItemRole).value<LaunchItem>();
        // take removes the row from the hash, so what is left after the loop are the rows whose
        // items are gone.
        ItemRow *row = existing.take(item.id);
        if (!row) {
            row = makeRow();
            // Only a new row needs its open state set, since a kept one still has its own. Ids are
            // not dropped from m_expanded here, so an item that comes back under the same id opens
            // again.
            row->setExpanded(m_expanded.contains(item.id));
        }
        row->setItem(item, index.data(Qt::DisplayRole).toString(),
                     index.data(ItemListModel::SubtitleRole).toString(),
                     index.data(Qt::DecorationRole).value<QIcon>());
        rows.append(row);
    }
    // A row may be gone from inside its own button's click: delete it once that is over.
    for (ItemRow *gone : std::as_const(existing)) {
        gone->hide();
        gone->deleteLater();
    }
    // This compares the widgets, not their contents. An edit inside an item gives the same list
    // and leaves the layout alone. Going from A, B, C to A, C differs, so all old rows leave the
    // layout and the new list is inserted in order.
    if (rows != m_rows) {
        for (ItemRow *row : std::as_const(m_rows))
            m_cardLayout->removeWidget(row);
        for (int i = 0; i < rows.size(); ++i)
            m_cardLayout->insertWidget(i, rows[i]);
        m_rows = rows;
    }
    m_card->update();
}

ItemRow *ItemList::makeRow()
{
    auto *row = new ItemRow(m_platform, m_choosers, m_card);
    connect(row, &ItemRow::edited, &m_model, &ItemListModel::replace);
    connect(row, &ItemRow::deleteRequested, &m_model, &ItemListModel::remove);
    connect(row, &ItemRow::expandedChanged, this, [this](const QUuid &id, bool expanded) {
        if (expanded)
            m_expanded.insert(id);
        else
            m_expanded.remove(id);
    });
    connect(row, &ItemRow::dragRequested, this, &ItemList::drag);
    return row;
}

void ItemList::drag(ItemRow *row)
{
    const int index = int(m_rows.indexOf(row));
    if (index < 0)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(m_model.mimeData({m_model.index(index)}));
    drag->setPixmap(row->header()->grab());
    // The hot spot is the pointer's place within the header, so the picture stays under the
    // pointer where it was grabbed.
    drag->setHotSpot(row->header()->mapFromGlobal(QCursor::pos()));
    drag->exec(Qt::MoveAction);
}

// The middle of each row decides. With rows 40 high starting at 2, 42 and 82, the centres are 21,
// 61 and 101: y = 30 gives 1, y = 70 gives 2 and y = 110 gives 3, the end. An open row counts with
// its form, so its middle lies lower.
int ItemList::dropRow(const QPoint &viewportPoint) const
{
    const QPoint point = m_card->mapFrom(viewport(), viewportPoint);
    for (int i = 0; i < m_rows.size(); ++i) {
        if (point.y() < m_rows[i]->geometry().center().y())
            return i;
    }
    return int(m_rows.size());
}

void ItemList::showDropIndicator(int row)
{
    const int y = row < m_rows.size() ? m_rows[row]->geometry().top()
                  : m_rows.isEmpty()  ? 0
                                      : m_rows.last()->geometry().bottom();
    // Moving up by one centres the 2 pixel bar on the row's edge: a top of 42 puts it at 41. In an
    // empty list y is 0, and the max keeps the bar inside the card.
    m_dropIndicator->setGeometry(8, std::max(0, y - 1), m_card->width() - 16, 2);
    // Rows made after the indicator are stacked above it, so it has to be raised each time to be
    // seen.
    m_dropIndicator->raise();
    m_dropIndicator->show();
}

void ItemList::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(m_model.mimeTypes().constFirst()))
        event->acceptProposedAction();
}

void ItemList::dragMoveEvent(QDragMoveEvent *event)
{
    if (!event->mimeData()->hasFormat(m_model.mimeTypes().constFirst()))
        return;
    showDropIndicator(dropRow(event->position().toPoint()));
    event->acceptProposedAction();
}

void ItemList::dragLeaveEvent(QDragLeaveEvent *)
{
    m_dropIndicator->hide();
}

void ItemList::dropEvent(QDropEvent *event)
{
    // A drop is not followed by a leave event, so the indicator is hidden here too, whether or not
    // the model takes the data.
    m_dropIndicator->hide();
    if (m_model.dropMimeData(event->mimeData(), Qt::MoveAction, dropRow(event->position().toPoint()), 0, {}))
        event->acceptProposedAction();
}
