/*
 * Turns one window object of the script's JSON into a KWinWindow, refusing it when its id is not a
 * string or its frame does not have exactly four elements; other missing or mistyped fields become
 * empty, 0 or false.
 */
#include "desktops/kwin/KWinWindow.h"

#include <QJsonArray>

std::optional<KWinWindow> KWinWindow::fromJson(const QJsonObject &object)
{
    const QJsonArray frame = object.value(u"frame").toArray();
    if (!object.value(u"id").isString() || frame.size() != 4)
        return std::nullopt;
    KWinWindow window;
    window.id = object.value(u"id").toString();
    window.title = object.value(u"title").toString();
    window.pid = object.value(u"pid").toInt();
    window.resourceClass = object.value(u"resourceClass").toString();
    window.resourceName = object.value(u"resourceName").toString();
    window.desktopFile = object.value(u"desktopFile").toString();
    for (const QJsonValue &desktop : object.value(u"desktops").toArray()) {
        // Positions count from 1, and toInteger gives 0 for a non-number, so [0, 2] leaves only 2.
        if (desktop.toInteger() >= 1)
            window.desktops.append(desktop.toInteger());
    }
    window.onAllDesktops = object.value(u"onAllDesktops").toBool();
    window.frame = QRectF(frame[0].toDouble(), frame[1].toDouble(), frame[2].toDouble(), frame[3].toDouble());
    return window;
}
