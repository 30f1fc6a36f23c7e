#pragma once

#include "desktops/mac/MissionControl.h"

#include <QList>
#include <QRectF>

#include <optional>

class MacPlatform;

// A thumbnail no taller than this belongs to a collapsed bar, which shows only names.
constexpr qreal collapsedThumbnailHeight = 40;

// One desktop's thumbnail in Mission Control, in global top-left coordinates.
struct DesktopThumbnail {
    qint64 number = 0;
    QRectF rect;

    friend bool operator==(const DesktopThumbnail &, const DesktopThumbnail &) = default;
};

// Reads the desktop thumbnails of open Mission Control from the Dock's accessibility tree.
class MissionControlThumbnails {
public:
    explicit MissionControlThumbnails(MacPlatform &mac);

    // None when there is nothing to read: no permission, no Dock, Mission Control closed.
    std::optional<QList<DesktopThumbnail>> read();

private:
    QList<DesktopThumbnail> thumbnails(AXElement list);
    QList<AXElement> children(AXElement element);
    AXElement firstChild(AXElement element, const QString &identifier);

    MacPlatform &m_mac;
    MissionControl m_missionControl;
};
