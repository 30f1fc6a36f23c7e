/*
 * Talks to the X server by xcb over the connection Qt already holds, to read what window and tray
 * managers publish and to get a window onto another desktop. The public functions fetch that
 * connection first and return at once with a neutral answer when there is none. Queries block
 * until their reply comes, and a failed one counts as an absent value. Managers are found as
 * owners of a selection, settings as properties of a window.
 */
#include "panels/X11WindowHints.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace x11 {

namespace {

xcb_connection_t *connection()
{
    // Null without a QGuiApplication and on platforms other than X11; the connection stays Qt's
    // and is not closed here.
    const auto *native = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return native ? native->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *c, const QByteArray &name)
{
    // xcb allocates replies with malloc and leaves them to the caller, hence std::free as the
    // deleter here and below.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, false, quint16(name.size()), name.constData()), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::optional<quint32> cardinal(xcb_connection_t *c, xcb_window_t window, xcb_atom_t name)
{
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, false, window, name, XCB_ATOM_CARDINAL, 0, 1), nullptr),
        &std::free);
    // The length is in bytes, so 4 is one 32-bit value; a property that isn't set gives 0 and ends
    // as none.
    if (!reply || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    return *static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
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

std::optional<QColor> trayForeground()
{
    xcb_connection_t *c = connection();
    if (!c)
        return std::nullopt;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> tray(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom(c, "_NET_SYSTEM_TRAY_S0")), nullptr),
        &std::free);
    if (!tray || tray->owner == XCB_WINDOW_NONE)
        return std::nullopt;
    // Foreground, error, warning and success, each as red, green and blue of 16 bits; the
    // first is the icons' own.
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> colors(
        xcb_get_property_reply(c, xcb_get_property(c, false, tray->owner, atom(c, "_NET_SYSTEM_TRAY_COLORS"),
                                                   XCB_ATOM_CARDINAL, 0, 12), nullptr),
        &std::free);
    // 12 bytes are three 32-bit values, the foreground alone, so a tray that publishes fewer than
    // the twelve values requested still counts.
    if (!colors || xcb_get_property_value_length(colors.get()) < 12)
        return std::nullopt;
    const auto *rgb = static_cast<const quint32 *>(xcb_get_property_value(colors.get()));
    return QColor::fromRgba64(quint16(rgb[0]), quint16(rgb[1]), quint16(rgb[2]));
}

void moveToCurrentDesktop(QWidget &window)
{
    xcb_connection_t *c = connection();
    if (!c)
        return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t desktopProperty = atom(c, "_NET_WM_DESKTOP");
    const std::optional<quint32> current = cardinal(c, root, atom(c, "_NET_CURRENT_DESKTOP"));
    // winId() creates the native window if there is none yet, so the property can be set before
    // the first show.
    const auto id = xcb_window_t(window.winId());
    // A window without the property yields none, which differs from any known desktop, so it goes
    // on and gets one.
    if (!current || cardinal(c, id, desktopProperty) == current)
        return;
    if (!window.isVisible()) {
        // A window about to be mapped names its desktop itself.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, desktopProperty, XCB_ATOM_CARDINAL, 32, 1, &*current);
    } else {
        // A managed window is moved by the window manager, on request.
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = desktopProperty;
        message.data.data32[0] = *current;
        message.data.data32[1] = 2; // the user's own request, as from a pager
        xcb_send_event(c, false, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&message));
    }
    // No reply is awaited here, so the request could otherwise sit in xcb's buffer while the
    // caller goes on to show the window.
    xcb_flush(c);
}

} // namespace x11
