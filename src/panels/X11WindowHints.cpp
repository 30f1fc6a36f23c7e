#include "panels/X11WindowHints.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QList>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace x11 {

namespace {

xcb_connection_t *connection()
{
    const auto *native = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return native ? native->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *c, const QByteArray &name)
{
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, false, quint16(name.size()), name.constData()), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

bool windowsCanBlend()
{
    xcb_connection_t *c = connection();
    if (!c)
        return true;
    // A compositing manager owns the selection _NET_WM_CM_S<screen number>.
    const int screens = xcb_setup_roots_length(xcb_get_setup(c));
    for (int screen = 0; screen < screens; ++screen) {
        const xcb_atom_t selection = atom(c, "_NET_WM_CM_S" + QByteArray::number(screen));
        const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr), &std::free);
        if (owner && owner->owner != XCB_WINDOW_NONE)
            return true;
    }
    return false;
}

void keepAboveOnEveryDesktop(QWidget &window)
{
    xcb_connection_t *c = connection();
    if (!c)
        return;
    // The application keeps one connection, so its atoms are asked for once.
    static const QList<xcb_atom_t> states{atom(c, "_NET_WM_STATE_ABOVE"), atom(c, "_NET_WM_STATE_STICKY"),
                                          atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                                          atom(c, "_NET_WM_STATE_SKIP_PAGER")};
    static const xcb_atom_t stateProperty = atom(c, "_NET_WM_STATE");
    static const xcb_atom_t desktopProperty = atom(c, "_NET_WM_DESKTOP");
    const auto id = xcb_window_t(window.winId());
    // Qt merges its own states into this list when it maps the window.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, stateProperty, XCB_ATOM_ATOM, 32, quint32(states.size()),
                        states.constData());
    const quint32 allDesktops = 0xFFFFFFFF;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, desktopProperty, XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    xcb_flush(c);
}

} // namespace x11
