#pragma once

#include "desktops/mac/ElementProbe.h"
#include "desktops/WindowInfo.h"
#include "platform/mac/AXTypes.h"

#include <QHash>
#include <QSet>

class MacPlatform;

// Lists the user's application windows on every desktop, joining the window server's list
// with what accessibility says of each window. Keep one scanner for a run: it remembers
// which element ids answered for which windows of a living process, which spares later
// scans and look-ups the probing.
class WindowScanner {
public:
    // memoFile: where the remembered element ids are kept between runs; empty: in memory only.
    explicit WindowScanner(MacPlatform &platform, QString memoFile = {});

    // All qualifying windows, or only those of the given processes.
    QList<WindowInfo> scanWindows(const std::optional<QSet<qint32>> &onlyProcesses = std::nullopt);
    // Window id -> accessibility element, probing remote tokens when the application's own
    // list lacks some of the wanted windows (those on other desktops).
    QHash<quint32, AXElement> appWindowElements(qint32 pid, const QSet<quint32> &wanted);
    // Null when the window has no element.
    AXElement windowElement(const WindowInfo &window);
    // None when the window server no longer lists the window.
    std::optional<QRectF> windowBounds(quint32 windowID);
    QString liveTitle(const WindowInfo &window);
    QSet<qint32> processIDsForBundle(const QString &bundleID);

private:
    MacPlatform &m_platform;
    ElementProbe m_elements;
};
