/*
 * Finds the IPC socket, connects to it and asks the window manager which dialect it speaks. The
 * path comes from the environment first and from a property on the X root window last. An X
 * connection is needed for that property and, with i3, for window pids; the caller may pass one
 * in, and one opened here is left in the same place unless the i3 session takes it.
 */
#include "desktops/i3ipc/I3Session.h"

#include "desktops/i3ipc/I3Tree.h"
#include "desktops/x11/EwmhValues.h"
#include "desktops/x11/X11Connection.h"

namespace {

QString socketFromRootWindow(X11Connection &x)
{
    const QByteArray name = "I3_SOCKET_PATH";
    // The 1 asks for the atom only if it exists already, so looking for the property does not
    // create its name on the server.
    Malloced<xcb_intern_atom_reply_t> atom =
        x.reply(xcb_intern_atom_reply, xcb_intern_atom(x.xcb(), 1, quint16(name.size()), name.constData()));
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return {};
    return QString::fromUtf8(x.property(x.root(x.defaultScreen()), atom->atom).data);
}

X11WindowPids pidsFrom(std::unique_ptr<X11Connection> connection)
{
    // The lambda owns the connection and keeps it open as long as a copy of it lives. A captured
    // unique_ptr would make it impossible to copy.
    return [x = std::shared_ptr<X11Connection>(std::move(connection))](const QList<quint32> &windows) {
        // All questions go out before the first reply is read, so many windows cost about one
        // round trip. Replies pair with windows by index.
        QList<xcb_get_property_cookie_t> asked;
        for (const quint32 window : windows)
            asked.append(x->askProperty(window, x->ewmh()._NET_WM_PID));
        QHash<quint32, qint32> pids;
        for (qsizetype i = 0; i < windows.size(); ++i) {
            // A window without a readable pid is left out, and scanWindows() then reads it as 0.
            if (const auto pid = Ewmh::cardinal(x->propertyReply(asked[i])))
                pids.insert(windows[i], qint32(*pid));
        }
        return pids;
    };
}

} // namespace

I3Session::Finding I3Session::find(std::unique_ptr<X11Connection> &x)
{
    QString path = qEnvironmentVariable("SWAYSOCK");
    if (path.isEmpty())
        path = qEnvironmentVariable("I3SOCK");
    if (!x && !qEnvironmentVariableIsEmpty("DISPLAY")) {
        // Sway's X display starts on its first client: it is opened only for i3.
        if (path.isEmpty() || qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            x = X11Connection::open().connection;
    }
    if (x && path.isEmpty())
        path = socketFromRootWindow(*x);
    if (path.isEmpty())
        return {std::nullopt, QStringLiteral("no i3 or sway session: neither SWAYSOCK nor I3SOCK is set, "
                                             "and no X root window names an I3_SOCKET_PATH")};

    I3Connection::Opening opening = I3Connection::open(path);
    if (!opening.connection)
        return {std::nullopt, opening.error};
    I3Session session;
    session.connection = std::move(opening.connection);
    const auto version = session.connection->request(IpcMessage::getVersion);
    if (!version)
        return {std::nullopt, session.connection->error()};
    // The version answer decides the dialect, not the variable that gave the path. With sway, x
    // stays with the caller.
    session.dialect = I3Tree::isSway(*version) ? I3Commands::Dialect::sway : I3Commands::Dialect::i3;
    if (session.dialect == I3Commands::Dialect::i3 && x)
        session.x11Pids = pidsFrom(std::move(x));
    return {std::move(session), {}};
}
