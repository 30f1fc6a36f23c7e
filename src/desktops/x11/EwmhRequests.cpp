#include "desktops/x11/EwmhRequests.h"

#include "desktops/x11/EwmhValues.h"

namespace EwmhRequests {

void showDesktop(X11Connection &x, int screen, quint32 desktop)
{
    xcb_ewmh_request_change_current_desktop(&x.ewmh(), screen, desktop, XCB_CURRENT_TIME);
    x.flush();
}

void moveWindow(X11Connection &x, int screen, xcb_window_t window, quint32 desktop)
{
    xcb_ewmh_request_change_wm_desktop(&x.ewmh(), screen, window, desktop, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    x.flush();
}

void setDesktopCount(X11Connection &x, int screen, quint32 count)
{
    // Sent from the root itself: window managers ignore this request from no window, which is
    // how the library's own helper sends it.
    xcb_ewmh_send_client_message(x.xcb(), x.root(screen), x.root(screen), x.ewmh()._NET_NUMBER_OF_DESKTOPS,
                                 sizeof(count), &count);
    x.flush();
}

void setDesktopNames(X11Connection &x, int screen, const QStringList &names)
{
    const QByteArray data = Ewmh::nulTerminated(names);
    xcb_ewmh_set_desktop_names(&x.ewmh(), screen, uint32_t(data.size()), data.constData());
    x.flush();
}

} // namespace EwmhRequests
