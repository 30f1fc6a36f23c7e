#pragma once

#include "platform/mac/AXTypes.h"

#include <QCoro/QCoroTask>
#include <QRectF>

class MacPlatform;

// Opens Mission Control, finds its parts in the Dock's accessibility tree, presses and drags
// in it, and closes it again.
class MissionControl {
public:
    explicit MissionControl(MacPlatform &platform);

    // Null when the Dock is not running.
    AXElement dockElement(double timeoutSeconds) const;
    // Breadth first down to depth 6 (the root is depth 0); null when none.
    AXElement findElement(AXElement root, const QString &identifier) const;
    std::optional<QRectF> elementFrame(AXElement element) const;

    QCoro::Task<bool> openMissionControl();
    QCoro::Task<> closeMissionControl();
    // The number of desktops afterwards.
    QCoro::Task<qsizetype> ensureDesktops(qsizetype wanted);
    // position: in the current display's list of all spaces.
    QCoro::Task<bool> pickDesktopInMissionControl(qsizetype position);
    QCoro::Task<bool> dragWindowInMissionControl(QString title, qsizetype position);

private:
    MacPlatform &m_platform;
};
