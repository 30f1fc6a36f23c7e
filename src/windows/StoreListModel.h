#pragma once

#include <QAbstractListModel>
#include <QMimeData>
#include <QUuid>

#include <algorithm>

// Rows held by the store (the desktops, or one desktop's items) as a list model that drag
// and drop reorders. The model shows a copy of the rows, taken when the store changes, so a
// view never sees a row count that the model's signals did not announce. Row is a record
// with a QUuid id.
template <typename Row>
class StoreListModel : public QAbstractListModel {
public:
    StoreListModel(QString mimeType, QObject *parent)
        : QAbstractListModel(parent)
        , m_mimeType(std::move(mimeType))
    {
    }

    const QList<Row> &rows() const { return m_rows; }

    // The row of the record with this id, or -1.
    int rowOf(const QUuid &id) const
    {
        const auto found = std::find_if(m_rows.cbegin(), m_rows.cend(), [&](const Row &row) { return row.id == id; });
        return found == m_rows.cend() ? -1 : int(found - m_rows.cbegin());
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // Rows are dropped between rows, never onto one.
        if (!index.isValid())
            return Qt::ItemIsDropEnabled;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    }

    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override { return {m_mimeType}; }

    // The dragged rows travel as their ids.
    QMimeData *mimeData(const QModelIndexList &indexes) const override
    {
        QStringList ids;
        for (const QModelIndex &index : indexes) {
            if (index.isValid() && index.row() < m_rows.size())
                ids.append(m_rows[index.row()].id.toString());
        }
        auto *data = new QMimeData;
        data->setData(m_mimeType, ids.join(u'\n').toUtf8());
        return data;
    }

    // A drop before row (or at the end for -1) moves the dragged rows there. They have to be
    // one block of this model's rows: both lists select one row at a time.
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int, const QModelIndex &parent) override
    {
        if (action != Qt::MoveAction || !data || !data->hasFormat(m_mimeType))
            return false;
        QList<int> dragged;
        for (const QByteArray &id : data->data(m_mimeType).split('\n')) {
            const int found = rowOf(QUuid::fromString(QString::fromUtf8(id)));
            if (found >= 0)
                dragged.append(found);
        }
        std::sort(dragged.begin(), dragged.end());
        if (dragged.isEmpty() || dragged.last() - dragged.first() + 1 != dragged.size())
            return false;
        const int destination = row >= 0 ? row : parent.isValid() ? parent.row() : rowCount();
        return moveRows({}, dragged.first(), int(dragged.size()), {}, destination);
    }

    // Moves count rows from sourceRow to before destination (counted before the move), and
    // writes the new order to the store.
    bool moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                  const QModelIndex &destinationParent, int destination) override
    {
        if (sourceParent.isValid() || destinationParent.isValid() || count < 1 || sourceRow < 0
            || sourceRow + count > rowCount() || destination < 0 || destination > rowCount())
            return false;
        if (!beginMoveRows({}, sourceRow, sourceRow + count - 1, {}, destination))
            return false;
        const QList<Row> block = m_rows.mid(sourceRow, count);
        m_rows.remove(sourceRow, count);
        const int insertAt = destination > sourceRow ? destination - count : destination;
        for (int i = 0; i < count; ++i)
            m_rows.insert(insertAt + i, block[i]);
        endMoveRows();
        writeRows(m_rows);
        return true;
    }

protected:
    // Takes the store's rows: contents changed in place when the same records are there in
    // the same order, else a new list.
    void showRows(const QList<Row> &rows)
    {
        const bool sameRecords = std::equal(rows.cbegin(), rows.cend(), m_rows.cbegin(), m_rows.cend(),
                                            [](const Row &a, const Row &b) { return a.id == b.id; });
        if (!sameRecords) {
            beginResetModel();
            m_rows = rows;
            endResetModel();
        } else if (rows != m_rows) {
            m_rows = rows;
            emit dataChanged(index(0), index(rowCount() - 1));
        }
    }

    virtual void writeRows(const QList<Row> &rows) = 0;

private:
    QString m_mimeType;
    QList<Row> m_rows;
};
