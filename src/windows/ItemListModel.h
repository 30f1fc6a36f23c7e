#pragma once

#include "model/LaunchItem.h"
#include "windows/DesktopAccess.h"
#include "windows/StoreListModel.h"

class Platform;

// One desktop's items in order: label, subtitle and app icon; dragging rows reorders them.
// Every change is a write of the whole desktop.
class ItemListModel : public StoreListModel<LaunchItem> {
    Q_OBJECT
public:
    enum Role { SubtitleRole = Qt::UserRole + 1, ItemRole };

    ItemListModel(Platform &platform, DesktopAccess desktop, QObject *parent = nullptr);

    // Display: the item's label; decoration: the icon of its window's app, when it has one.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void append(const LaunchItem &item);
    // Writes the item over the one with its id.
    void replace(const LaunchItem &item);
    void remove(const QUuid &id);

protected:
    void writeRows(const QList<LaunchItem> &rows) override;

private:
    Platform &m_platform;
    DesktopAccess m_desktop;
};
