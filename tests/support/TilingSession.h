#pragma once

#include "support/PrivateBus.h"
#include "support/SessionClients.h"
#include "support/SessionVariables.h"
#include "support/VirtualXServer.h"

#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// A tiling window manager of its own for end-to-end tests, with real clients: a headless sway
// (Wayland, with XWayland for X11 clients, a session bus and a bar with a tray) or i3 on a
// virtual X server. Sway refuses to run
// as root: under root it runs as the test user the test setup makes, in a runtime folder of
// its own; root still reaches its sockets. Everything it started stops with it.
class TilingSession {
public:
    enum class Kind { sway, i3 };
    // The unprivileged user sway runs as when the tests run as root.
    static constexpr const char *testUser = "tovali-desktop";

    explicit TilingSession(Kind kind);
    ~TilingSession();

    bool isReady() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString socketPath() const { return m_socket; }
    // The X display: XWayland's under sway.
    QString display() const { return m_display; }
    // What a program of the session finds in its environment.
    SessionVariables variables() const;

    // Starts a client in a folder, its output discarded; returns its pid.
    qint64 startClient(const QString &program, const QStringList &arguments = {}, const QString &folder = {});
    // Runs window manager commands, as swaymsg or i3-msg does; true when all succeeded.
    bool command(const QString &commands) const;

    struct Workspace {
        qint64 num = -1;
        QString name;
        bool focused = false;
    };
    QList<Workspace> workspaces() const;
    QStringList workspaceNames() const;
    qint64 focusedWorkspace() const;

    struct Window {
        quint64 conID = 0;
        qint64 workspace = 0;
        // The Wayland app id, else the X11 instance.
        QString app;
        QString title;
        bool focused = false;
        bool floating = false;
        // Where the window manager put it, in the layout's coordinates.
        QRect frame;
    };
    // The outputs' frames, in the layout's coordinates.
    QList<QRect> outputs() const;
    // The windows on workspaces, in the tree's order.
    QList<Window> windows() const;
    QList<qint64> workspacesOf(const QString &app) const;
    // The status items the bar's tray shows, as the watcher on the session bus lists them.
    QStringList trayItems() const;
    // Closes every window, waits until they are gone and goes back to workspace 1, named "1":
    // how the session looks after a fresh login.
    bool closeEverything();

    // Waits, in real time and at most timeoutMs, until done() holds.
    static bool waitFor(const std::function<bool()> &done, int timeoutMs = 15000);

private:
    bool startBus();
    bool startSway();
    bool startI3();
    QJsonDocument ask(const QString &type) const;
    QString runTool(const QStringList &arguments) const;

    Kind m_kind;
    QTemporaryDir m_folder;
    QString m_runtime;
    QString m_socket;
    QString m_display;
    QString m_error;
    // Sway's, for the bar's tray.
    std::unique_ptr<PrivateBus> m_bus;
    // I3's.
    std::unique_ptr<VirtualXServer> m_server;
    QProcess m_windowManager;
    SessionClients m_clients{m_folder.path()};
};
