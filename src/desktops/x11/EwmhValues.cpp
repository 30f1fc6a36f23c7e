/*
 * Decodes property bytes into numbers, texts and rectangles, encodes desktop names back into
 * bytes, and converts between desktop indexes and space ids. Numeric reading goes through items(),
 * so a property in the wrong format looks the same to callers as a missing one. Nothing here keeps
 * state or talks to the server.
 */
#include "desktops/x11/EwmhValues.h"

#include <algorithm>
#include <cstring>

namespace Ewmh {

QList<quint32> items(const PropertyValue &value)
{
    QList<quint32> list;
    if (value.format != 32)
        return list;
    // Only whole items count: 10 bytes give 2 items and the last 2 bytes are dropped.
    const qsizetype count = value.data.size() / qsizetype(sizeof(quint32));
    if (count == 0)
        return list;
    list.resize(count);
    std::memcpy(list.data(), value.data.constData(), size_t(count) * sizeof(quint32));
    return list;
}

std::optional<quint32> cardinal(const PropertyValue &value)
{
    const QList<quint32> list = items(value);
    if (list.isEmpty())
        return std::nullopt;
    return list.first();
}

QStringList texts(const QByteArray &data, bool utf8)
{
    QStringList list;
    qsizetype start = 0;
    // An empty text between two NULs is kept, so later names stay at their desktop's index: "a",
    // NUL, NUL, "b" gives "a", "" and "b". A closing NUL adds nothing, because start then equals
    // the size.
    while (start < data.size()) {
        qsizetype end = data.indexOf('\0', start);
        if (end < 0)
            end = data.size();
        const QByteArray text = data.mid(start, end - start);
        list.append(utf8 ? QString::fromUtf8(text) : QString::fromLatin1(text));
        start = end + 1;
    }
    return list;
}

QByteArray nulTerminated(const QStringList &texts)
{
    QByteArray data;
    for (const QString &text : texts) {
        data.append(text.toUtf8());
        data.append('\0');
    }
    return data;
}

quint64 spaceID(int screen, quint32 desktop)
{
    // Widened before the shift, so the screen number lands in the upper half. Desktop 2 on screen
    // 1 is 4294967296 + 2 + 1 = 4294967299. The smallest id is 1, which leaves 0 free to mean no
    // space.
    return (quint64(screen) << 32) + desktop + 1;
}

std::optional<quint32> desktopOfSpace(quint64 space, int screen)
{
    const quint64 first = spaceID(screen, 0);
    // The lower bound is tested first because the unsigned subtraction would wrap. For screen 1,
    // first is 4294967297, so space 4294967299 gives index 2. An offset equal to allDesktops is
    // refused, since that value is not an index.
    if (space < first || space - first >= allDesktops)
        return std::nullopt;
    return quint32(space - first);
}

QList<quint64> windowSpaces(int screen, quint32 desktop, quint32 desktopCount)
{
    QList<quint64> spaces;
    if (desktop == allDesktops) {
        for (quint32 index = 0; index < desktopCount; ++index)
            spaces.append(spaceID(screen, index));
    } else if (desktop < desktopCount) {
        spaces.append(spaceID(screen, desktop));
    }
    return spaces;
}

QStringList mergedDesktopNames(const QStringList &existing, const QStringList &layout)
{
    QStringList merged = existing;
    // Grows only. Existing names Mail, Web, Chat with the layout names Work and "" become Work,
    // Web, Chat.
    if (merged.size() < layout.size())
        merged.resize(layout.size());
    for (qsizetype i = 0; i < layout.size(); ++i) {
        // A desktop the layout leaves unnamed keeps the name the user gave it elsewhere.
        if (!layout[i].isEmpty())
            merged[i] = layout[i];
    }
    return merged;
}

WindowClass windowClass(const PropertyValue &wmClass)
{
    const QStringList parts = texts(wmClass.data, false);
    // value() gives an empty string for a part the property doesn't have.
    return {parts.value(0), parts.value(1)};
}

QString windowTitle(const PropertyValue &netName, const PropertyValue &wmName)
{
    const QString title = QString::fromUtf8(netName.data);
    if (!title.isEmpty())
        return title;
    // WM_NAME is Latin-1 as STRING; a client may also write it in UTF-8.
    return wmName.type == XCB_ATOM_STRING ? QString::fromLatin1(wmName.data) : QString::fromUtf8(wmName.data);
}

bool isAppWindow(const QList<xcb_atom_t> &types, bool isTransient, const xcb_ewmh_connection_t &atoms)
{
    const xcb_atom_t others[] = {
        atoms._NET_WM_WINDOW_TYPE_DESKTOP,      atoms._NET_WM_WINDOW_TYPE_DOCK,
        atoms._NET_WM_WINDOW_TYPE_TOOLBAR,      atoms._NET_WM_WINDOW_TYPE_MENU,
        atoms._NET_WM_WINDOW_TYPE_UTILITY,      atoms._NET_WM_WINDOW_TYPE_SPLASH,
        atoms._NET_WM_WINDOW_TYPE_DIALOG,       atoms._NET_WM_WINDOW_TYPE_DROPDOWN_MENU,
        atoms._NET_WM_WINDOW_TYPE_POPUP_MENU,   atoms._NET_WM_WINDOW_TYPE_TOOLTIP,
        atoms._NET_WM_WINDOW_TYPE_NOTIFICATION, atoms._NET_WM_WINDOW_TYPE_COMBO,
        atoms._NET_WM_WINDOW_TYPE_DND,
    };
    // A type that is neither normal nor in the list above is skipped, and the client's next type
    // is tried.
    for (const xcb_atom_t type : types) {
        if (type == atoms._NET_WM_WINDOW_TYPE_NORMAL)
            return true;
        if (std::find(std::begin(others), std::end(others), type) != std::end(others))
            return false;
    }
    return !isTransient;
}

QRectF frameBounds(const QPointF &origin, const QSizeF &size, const QList<quint32> &extents)
{
    if (extents.size() < 4)
        return {origin, size};
    const qreal left = extents[0];
    const qreal right = extents[1];
    const qreal top = extents[2];
    const qreal bottom = extents[3];
    // A client of 800 by 600 at (105, 130) with extents 5, 5, 30, 5 gives a frame of 810 by 635 at
    // (100, 100).
    return {origin.x() - left, origin.y() - top, size.width() + left + right, size.height() + top + bottom};
}

} // namespace Ewmh
