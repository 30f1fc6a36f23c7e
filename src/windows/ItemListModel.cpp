/*
 * Presents one desktop's items to the list and turns edits into store updates. The editing methods
 * change the desktop through m_desktop.update and leave the model's rows alone; those are read
 * again when the store signals desktopsChanged. The store thus stays the one source of what is
 * shown.
 */
#include "windows/ItemListModel.h"

#include "model/Store.h"
#include "platform/Platform.h"
#include "windows/AppIcon.h"
#include "windows/ItemTexts.h"

ItemListModel::ItemListModel(Platform &platform, DesktopAccess desktop, QObject *parent)
    : StoreListModel(QStringLiteral("application/x-tovali-item-ids"), parent)
    , m_platform(platform)
    , m_desktop(desktop)
{
    showRows(m_desktop.read().items);
    connect(&m_desktop.store(), &Store::desktopsChanged, this, [this] { showRows(m_desktop.read().items); });
}

QVariant ItemListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const LaunchItem &item = rows()[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return label(item, m_platform);
    case SubtitleRole:
        return itemSubtitle(item, m_platform);
    case Qt::DecorationRole:
        return appIcon(windowApp(item, m_platform), m_platform.workspace());
    case ItemRole:
        return QVariant::fromValue(item);
    default:
        return {};
    }
}

void ItemListModel::append(const LaunchItem &item)
{
    m_desktop.update([&](DesktopConfig &desktop) { desktop.items.append(item); });
}

// Matching is by id, so the item's position is kept. If the id is no longer there, nothing is
// written over and the item is not added back.
void ItemListModel::replace(const LaunchItem &item)
{
    m_desktop.update([&](DesktopConfig &desktop) {
        for (LaunchItem &existing : desktop.items) {
            if (existing.id == item.id) {
                existing = item;
                return;
            }
        }
    });
}

void ItemListModel::remove(const QUuid &id)
{
    m_desktop.update([&](DesktopConfig &desktop) {
        desktop.items.removeIf([&](const LaunchItem &item) { return item.id == id; });
    });
}

// The given list replaces the desktop's items entirely, so it must contain each item that is to
// stay, in the wanted order.
void ItemListModel::writeRows(const QList<LaunchItem> &rows)
{
    m_desktop.update([&](DesktopConfig &desktop) { desktop.items = rows; });
}
