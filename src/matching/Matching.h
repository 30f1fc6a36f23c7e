#pragma once

#include "desktops/WindowInfo.h"
#include "model/LaunchItem.h"

#include <QHash>

#include <functional>

class Platform;

// Which open window belongs to which layout item.
namespace Matching {

// The key of an assignment: a layout desktop number and an item id.
struct Slot {
    qint64 desktop = 0;
    QUuid itemID;

    friend bool operator==(const Slot &, const Slot &) = default;
};
size_t qHash(const Slot &slot, size_t seed = 0);

// Slot -> the window that stands for it; no window serves two slots.
using Assignment = QHash<Slot, WindowInfo>;

// One entry of the item list: an item and the desktop number it belongs to.
struct DesktopItem {
    qint64 desktop = 0;
    LaunchItem item;
};

// Desktop number -> space id of that desktop, or none.
using DesktopToSpace = std::function<std::optional<quint64>(qint64)>;

enum class Placement { missing, inPlace, elsewhere };

// Whether a file or folder name is a word of a window title.
bool nameInTitle(const QString &title, const QString &name);
// 0 (not this item) to 3 (exact). windowApp is the item's windowApp, computed by the caller.
int score(const LaunchItem &item, const std::optional<QString> &windowApp, const WindowInfo &window,
          Platform &platform);
// Same desktop first, then any desktop; specific items before generic ones.
Assignment assign(const QList<DesktopItem> &items, const QList<WindowInfo> &windows,
                  const DesktopToSpace &desktopToSpace, Platform &platform);
Placement placement(const Slot &slot, const Assignment &assignment,
                    const DesktopToSpace &desktopToSpace);
// How many window scores were worked out since the process started (for measurements).
qint64 scoreCount();

} // namespace Matching
