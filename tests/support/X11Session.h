#pragma once

#include "support/SessionClients.h"
#include "support/VirtualXServer.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// A virtual X server on a display of its own with a window manager (openbox unless another is
// named) managing its desktops, and real clients on it. Everything it started stops with it;
// so do the windows others opened there, whose server goes away.
class X11Session {
public:
    enum class WindowManager { Openbox, Awesome };

    // The window manager starts with these desktop names (and as many desktops).
    explicit X11Session(const QStringList &desktopNames = {"one", "two", "three"},
                        WindowManager windowManager = WindowManager::Openbox);
    ~X11Session();

    bool isReady() const { return m_error.isEmpty(); }
    // Why the session did not start.
    QString error() const { return m_error; }
    // ":7" and the like.
    QString display() const { return m_display; }
    // The system's environment with this display, for programs run on it.
    QProcessEnvironment environment() const;

    // Starts a client (xterm, xclock) in a folder, its output discarded; returns its pid.
    qint64 startClient(const QString &program, const QStringList &arguments = {},
                       const QString &folder = {});
    // Starts tint2, a panel with a system tray, and waits until the tray takes icons.
    bool startTrayPanel();
    // Whether a tray icon of the program whose WM_CLASS instance is given is on show in the
    // tray.
    bool showsTrayIcon(const QString &instance) const;
    // A tool (wmctrl, xdotool) run to its end on this display: its standard output.
    QString run(const QString &program, const QStringList &arguments) const;
    // Writes a 32-bit CARDINAL property of the root window, as any client may.
    void setRootCardinal(const QByteArray &property, quint32 value) const;
    void stopClient(qint64 pid);
    void stopWindowManager();

    struct Desktop {
        int index = 0;
        bool current = false;
        QString name;
    };
    // As wmctrl -d lists them.
    QList<Desktop> desktops() const;
    QStringList desktopNames() const;
    // The index of the current desktop; -1 when none is.
    int currentDesktop() const;

    struct Window {
        quint32 id = 0;
        // -1: on every desktop.
        int desktop = 0;
        qint64 pid = 0;
        // "instance.Class"
        QString wmClass;
        QString title;
    };
    // The window that has the keyboard focus, as xdotool tells it; 0 when none has.
    quint32 focusedWindow() const;
    // The shown windows of a program (by its WM_CLASS instance) that no window manager
    // manages: override-redirect, as menus and on-screen displays are.
    QList<quint32> unmanagedWindows(const QString &instance) const { return unmanagedWindowsOn(m_display, instance); }
    // The same on any X display, such as XWayland's.
    static QList<quint32> unmanagedWindowsOn(const QString &display, const QString &instance);
    // Whether the first window is stacked above the second (or above its frame).
    bool stacksAbove(quint32 upper, quint32 lower) const;
    // Whether the window is iconified (minimised or hidden with its desktop).
    bool isIconic(quint32 window) const;
    // A picture of the whole screen, as a PNG file; whether it was taken.
    bool photograph(const QString &path) const;

    // The managed windows, as wmctrl -l lists them.
    QList<Window> windows() const;
    QList<Window> windowsOfClass(const QString &wmClass) const;

    // Waits, in real time and at most timeoutMs, until done() holds; real clients take real
    // time to start.
    static bool waitFor(const std::function<bool()> &done, int timeoutMs = 15000);

private:
    bool startWindowManager(const QStringList &desktopNames, WindowManager windowManager);
    // The window manager's command line, its configuration written into the session's folder.
    QStringList windowManagerCommand(const QStringList &desktopNames, WindowManager windowManager);

    QTemporaryDir m_folder;
    VirtualXServer m_server;
    QString m_display = m_server.display();
    QString m_error;
    QProcess m_windowManager;
    SessionClients m_clients{m_folder.path()};
};
