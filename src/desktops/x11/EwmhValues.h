#pragma once

#include "desktops/x11/X11Connection.h"

#include <QList>
#include <QRectF>
#include <QStringList>

#include <optional>

// What the window manager's and the clients' properties say, read into values; no server
// needed.
namespace Ewmh {

// The _NET_WM_DESKTOP of a window that is on every desktop.
constexpr quint32 allDesktops = 0xFFFFFFFF;
// Any X client may write the root's properties: a desktop count beyond this is broken, not a
// desktop list to lay out.
constexpr quint32 maxDesktops = 1000;

// The 32-bit items of a property (cardinals, windows, atoms); empty in another format.
QList<quint32> items(const PropertyValue &value);
std::optional<quint32> cardinal(const PropertyValue &value);
// NUL-separated texts, as desktop names and WM_CLASS are written; a last text without its
// NUL counts too. UTF-8, or Latin-1 for the older STRING properties.
QStringList texts(const QByteArray &data, bool utf8 = true);
QByteArray nulTerminated(const QStringList &texts);

// A space id: desktop index + 1 on screen 0, and the same in a range of its own for every
// further screen, so ids of two screens never meet.
quint64 spaceID(int screen, quint32 desktop);
// The desktop index of a space of that screen; none for a space of another.
std::optional<quint32> desktopOfSpace(quint64 space, int screen);
// The spaces of a window whose _NET_WM_DESKTOP is desktop: its own, every one for "all
// desktops", none for a value beyond the screen's desktops.
QList<quint64> windowSpaces(int screen, quint32 desktop, quint32 desktopCount);

// The layout's names for desktops 1 to layout.size(), then the names another program wrote
// for desktops beyond those: the list never gets shorter. An empty layout name keeps the
// name that was there.
QStringList mergedDesktopNames(const QStringList &existing, const QStringList &layout);

struct WindowClass {
    QString instance;
    QString className;
};
WindowClass windowClass(const PropertyValue &wmClass);
// _NET_WM_NAME, else WM_NAME, else empty.
QString windowTitle(const PropertyValue &netName, const PropertyValue &wmName);

// Whether a window with these _NET_WM_WINDOW_TYPE atoms is an ordinary app window: the first
// type Tovali knows decides; a window without any is one unless it is transient for another
// (a dialog).
bool isAppWindow(const QList<xcb_atom_t> &types, bool isTransient, const xcb_ewmh_connection_t &atoms);

// The window with its frame, from the client's position on the root window, its size and
// _NET_FRAME_EXTENTS (left, right, top, bottom).
QRectF frameBounds(const QPointF &origin, const QSizeF &size, const QList<quint32> &extents);

} // namespace Ewmh
