#pragma once

#include <QJsonObject>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

// A window as Tovali's KWin script describes it.
struct KWinWindow {
    // KWin's internal id, a UUID.
    QString id;
    QString title;
    qint32 pid = 0;
    // The X11 class, or a Wayland app's id.
    QString resourceClass;
    QString resourceName;
    // The desktop entry KWin matched the window with; empty when none.
    QString desktopFile;
    // The desktops it shows on, by their position in KWin's order from 1; empty when on all.
    QList<qint64> desktops;
    bool onAllDesktops = false;
    QRectF frame;

    friend bool operator==(const KWinWindow &, const KWinWindow &) = default;

    // None when the object is not a window description.
    static std::optional<KWinWindow> fromJson(const QJsonObject &object);
};
