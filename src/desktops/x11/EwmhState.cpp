/*
 * Reads window manager state straight from root and client window properties and keeps nothing
 * between calls, so two calls in a row may disagree. Raw replies come from the connection, and the
 * Ewmh decoders turn them into values, with a missing property becoming an empty optional or list.
 * Desktops and the manager's name are given only while windowManagerRuns() holds; desktop names
 * and the client list are read without that test.
 */
#include "desktops/x11/EwmhState.h"

#include "desktops/x11/EwmhValues.h"

namespace EwmhState {

bool windowManagerRuns(X11Connection &x, int screen)
{
    const xcb_atom_t check = x.ewmh()._NET_SUPPORTING_WM_CHECK;
    const auto window = Ewmh::cardinal(x.property(x.root(screen), check));
    // The second read goes to the window the root names. If that window is gone, its property
    // gives no value, which can't equal the id.
    return window && *window != XCB_NONE && Ewmh::cardinal(x.property(*window, check)) == window;
}

std::optional<QString> windowManagerName(X11Connection &x, int screen)
{
    if (!windowManagerRuns(x, screen))
        return std::nullopt;
    const auto window = Ewmh::cardinal(x.property(x.root(screen), x.ewmh()._NET_SUPPORTING_WM_CHECK));
    return Ewmh::texts(x.property(*window, x.ewmh()._NET_WM_NAME).data).value(0);
}

std::optional<ScreenDesktops> desktops(X11Connection &x, int screen)
{
    const xcb_window_t root = x.root(screen);
    // Both questions leave before either answer is awaited, so the pair costs one round trip.
    const auto countCookie = x.askProperty(root, x.ewmh()._NET_NUMBER_OF_DESKTOPS);
    const auto currentCookie = x.askProperty(root, x.ewmh()._NET_CURRENT_DESKTOP);
    const auto count = Ewmh::cardinal(x.propertyReply(countCookie));
    const auto current = Ewmh::cardinal(x.propertyReply(currentCookie));
    // The count is tested first, so an unusable one ends the call before windowManagerRuns() makes
    // further round trips.
    if (!count || *count == 0 || *count > Ewmh::maxDesktops || !windowManagerRuns(x, screen))
        return std::nullopt;
    // A missing current desktop becomes index 0. A current index at or beyond the count is passed
    // on unchanged.
    return ScreenDesktops{screen, *count, current.value_or(0)};
}

QString desktopsProblem(X11Connection &x, int screen)
{
    const auto count = Ewmh::cardinal(x.property(x.root(screen), x.ewmh()._NET_NUMBER_OF_DESKTOPS));
    if (!count || *count <= Ewmh::maxDesktops)
        return {};
    return QStringLiteral("the desktops of the X display %1 are broken: _NET_NUMBER_OF_DESKTOPS says "
                          "there are %2 of them, more than the %3 Tovali works with")
        .arg(x.displayName())
        .arg(*count)
        .arg(Ewmh::maxDesktops);
}

QStringList desktopNames(X11Connection &x, int screen)
{
    return Ewmh::texts(x.property(x.root(screen), x.ewmh()._NET_DESKTOP_NAMES).data);
}

QList<xcb_window_t> clientList(X11Connection &x, int screen)
{
    return Ewmh::items(x.property(x.root(screen), x.ewmh()._NET_CLIENT_LIST));
}

WindowPlace windowPlace(X11Connection &x, xcb_window_t window)
{
    const auto desktopCookie = x.askProperty(window, x.ewmh()._NET_WM_DESKTOP);
    const auto geometryCookie = xcb_get_geometry(x.xcb(), window);
    const PropertyValue desktop = x.propertyReply(desktopCookie);
    const auto geometry = x.reply(xcb_get_geometry_reply, geometryCookie);
    WindowPlace place;
    place.exists = desktop.windowExists && geometry;
    place.root = geometry ? geometry->root : XCB_NONE;
    place.desktop = Ewmh::cardinal(desktop);
    return place;
}

} // namespace EwmhState
