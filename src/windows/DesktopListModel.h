#pragma once

#include "model/Layout.h"
#include "windows/StoreListModel.h"

class Store;

// The layout's desktops in order: number, shown name and item count; dragging rows
// reorders the layout.
class DesktopListModel : public StoreListModel<DesktopConfig> {
    Q_OBJECT
public:
    enum Role { NumberRole = Qt::UserRole + 1, ItemCountRole, IdRole };

    explicit DesktopListModel(Store &store, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

protected:
    void writeRows(const QList<DesktopConfig> &rows) override;

private:
    Store &m_store;
};
