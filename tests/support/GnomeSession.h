#pragma once

#include "support/PrivateBus.h"
#include "support/SessionClients.h"
#include "support/SessionVariables.h"

#include <QDBusConnection>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

#include <memory>
#include <optional>

// A headless GNOME Shell of its own for end-to-end tests, with Tovali's extension enabled
// before it starts, on buses of its own: a session bus, and a system bus where a simulated
// login manager answers. Real clients: xterm through XWayland, foot on Wayland. Everything it
// started stops with it.
class GnomeSession {
public:
    // extension: whether Tovali's extension is installed and enabled.
    explicit GnomeSession(bool extension = true);
    ~GnomeSession();

    bool isReady() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString folder() const { return m_folder.path(); }
    // The Shell's user's home, where its settings and extensions are.
    QString home() const { return m_home; }
    // The session bus, where the Shell and the session's apps answer.
    QString busAddress() const { return m_sessionBus ? m_sessionBus->address() : QString(); }
    // What a program of the session finds in its environment.
    SessionVariables variables() const;

    // Starts a client in a folder, its output discarded; returns its pid.
    qint64 startClient(const QString &program, const QStringList &arguments = {}, const QString &folder = {});

    struct Window {
        quint32 id = 0;
        // The WM class, lower case: "xterm", "foot".
        QString app;
        QString title;
        qint32 pid = 0;
        int workspace = -1;
    };
    QList<Window> windows() const;
    // The numbers (from 1) of the workspaces that show the app's windows, in window order.
    QList<qint64> workspacesOf(const QString &app) const;
    // Whether each workspace is the active one, in order.
    QList<bool> workspaces() const;
    qint64 activeWorkspace() const { return workspaces().indexOf(true) + 1; }
    // GNOME's workspace-names setting.
    QStringList workspaceNames() const;
    // A call to the extension, as any D-Bus client makes it: the error's name, or empty.
    QString callExtension(const QString &method, const QVariantList &arguments) const;
    bool shellRuns() const { return m_shell.state() == QProcess::Running; }
    // Saves a picture of the screen, or of the overview, through the Shell's own screenshot call.
    bool screenshot(const QString &path, bool overview);

    // Closes every window, goes back to workspace 1 and forgets the names: how the session
    // looks after a fresh login.
    bool closeEverything();

    // Waits, in real time and at most timeoutMs, until done() holds.
    static bool waitFor(const std::function<bool()> &done, int timeoutMs = 15000);

private:
    bool start(bool extension);
    bool startShell(bool extension);
    void stopShell();
    bool installExtension();
    bool runTool(const QStringList &command) const;
    QProcessEnvironment environment() const;
    bool findXWayland();
    // A client reaches the X display.
    bool xWaylandAnswers() const;
    // The end of what the Shell printed, for errors.
    QString shellLog() const;
    void showOverview(bool shown);

    QTemporaryDir m_folder;
    QString m_home;
    QString m_runtime;
    QString m_display;
    QString m_xauthority;
    QString m_error;
    // A system bus, where a simulated login manager answers, and the session's bus.
    std::unique_ptr<PrivateBus> m_systemBus;
    QProcess m_loginManager;
    std::unique_ptr<PrivateBus> m_sessionBus;
    QProcess m_shell;
    std::optional<QDBusConnection> m_bus;
    SessionClients m_clients{m_folder.path()};
};
