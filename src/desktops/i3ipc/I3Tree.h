#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

// A workspace as GET_WORKSPACES lists it. num is -1 for one named without a number.
struct I3Workspace {
    qint64 num = -1;
    QString name;
    bool focused = false;
    quint64 conID = 0;

    friend bool operator==(const I3Workspace &, const I3Workspace &) = default;
};

// An app window (a view) as GET_TREE shows it, on its workspace.
struct I3Window {
    quint64 conID = 0;
    // The X11 window, on i3 and for XWayland's windows on sway.
    std::optional<quint32> x11Window;
    // 0 where the tree does not tell (i3).
    qint32 pid = 0;
    // A Wayland app's own id; empty for X11 windows.
    QString appID;
    QString instance;
    QString className;
    QString title;
    QRectF bounds;
    // The workspace it is on; sticky windows show on every workspace of their output.
    I3Workspace workspace;
    bool sticky = false;

    friend bool operator==(const I3Window &, const I3Window &) = default;
};

// Reading the window manager's answers; a malformed answer reads as none.
namespace I3Tree {

std::optional<QList<I3Workspace>> workspaces(const QByteArray &json);
// The windows on workspaces, tiled, floating and full-screen, in the tree's order; those in
// the scratchpad (hidden, on no workspace) and docks (bars) are not app windows here.
std::optional<QList<I3Window>> windows(const QByteArray &json);
// An event's kind of change: "focus", "init", "new", "close", "move", "title" and others.
QString eventChange(const QByteArray &json);
// The workspace a workspace event is about.
std::optional<I3Workspace> eventWorkspace(const QByteArray &json);
// Whether every command of a RUN_COMMAND answer succeeded.
bool commandsSucceeded(const QByteArray &json);
// Whether GET_VERSION's answer comes from sway.
bool isSway(const QByteArray &json);

} // namespace I3Tree
