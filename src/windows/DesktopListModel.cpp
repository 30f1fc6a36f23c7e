/*
 * Mirrors the store's desktops as list rows: each desktopsChanged loads them afresh through
 * showRows, and writeRows hands a changed list to the store, which stays the owner of the order.
 */
#include "windows/DesktopListModel.h"

#include "model/Store.h"

DesktopListModel::DesktopListModel(Store &store, QObject *parent)
    : StoreListModel(QStringLiteral("application/x-tovali-desktop-ids"), parent)
    , m_store(store)
{
    showRows(store.desktops());
    connect(&store, &Store::desktopsChanged, this, [this] { showRows(m_store.desktops()); });
}

QVariant DesktopListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const DesktopConfig &desktop = rows()[index.row()];
    // Desktop numbers count from 1, so row 0 is desktop 1; the shown name is looked up by that
    // number.
    const qint64 number = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
        return m_store.desktopName(number);
    case NumberRole:
        return number;
    case ItemCountRole:
        return int(desktop.items.size());
    case IdRole:
        return desktop.id;
    default:
        return {};
    }
}

void DesktopListModel::writeRows(const QList<DesktopConfig> &rows)
{
    m_store.setDesktops(rows);
}
