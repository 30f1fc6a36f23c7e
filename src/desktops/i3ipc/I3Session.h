#pragma once

#include "desktops/i3ipc/I3Commands.h"
#include "desktops/i3ipc/I3Connection.h"

#include <QHash>
#include <QList>

#include <functional>
#include <memory>

class X11Connection;

// The process of each of these X11 windows that names one.
using X11WindowPids = std::function<QHash<quint32, qint32>(const QList<quint32> &windows)>;

// The session's i3 or sway, reached over its IPC socket.
struct I3Session {
    std::unique_ptr<I3Connection> connection;
    I3Commands::Dialect dialect = I3Commands::Dialect::sway;
    // Where the tree names no processes (i3's), the X display tells them; null elsewhere.
    X11WindowPids x11Pids;

    struct Finding;
    // The socket named by $SWAYSOCK, else $I3SOCK, else the I3_SOCKET_PATH property of the
    // root window of $DISPLAY, connected; it says itself which of the two it is. x: the
    // session's X display; opened here when i3 may name its socket there, taken for an i3 found,
    // and otherwise left to the caller, who need not open it again.
    static Finding find(std::unique_ptr<X11Connection> &x);
};

struct I3Session::Finding {
    std::optional<I3Session> session;
    // Why there is none.
    QString error;
};
