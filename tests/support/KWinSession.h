#pragma once

#include "desktops/kwin/KWinPeer.h"
#include "support/PrivateBus.h"
#include "support/SessionClients.h"
#include "support/SessionVariables.h"

#include <QDBusConnection>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// KWin for end-to-end tests: kwin_wayland on a virtual output, with XWayland for X11 clients,
// on a D-Bus session bus of its own. Its file capabilities, which a sandbox may refuse, stay
// behind: it runs from a copy of the binary. Everything it started stops with it.
class KWinSession {
public:
    KWinSession();
    ~KWinSession();

    bool isReady() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    // What a program of the session finds in its environment.
    SessionVariables variables() const;
    // The session bus, where KWin and the session's apps answer.
    QString busAddress() const { return m_bus.address(); }

    // Starts a client in a folder, its output discarded; returns its pid.
    qint64 startClient(const QString &program, const QStringList &arguments = {}, const QString &folder = {});

    // The desktop manager, as a pager or dbus-send reaches it.
    QList<KWinDesktop> desktops() const;
    QStringList desktopNames() const;
    QString currentDesktop() const;
    bool setCurrentDesktop(const QString &id) const;
    bool createDesktop(uint position, const QString &name) const;
    bool removeDesktop(const QString &id) const;

    // The desktop (from 1, in KWin's order) of each X11 window of a class, as the X display
    // tells it; 0 for one on all desktops.
    QList<qint64> x11DesktopsOf(const QString &className) const;
    // Closes every client, leaves one desktop, "Desktop 1": how a fresh login looks.
    bool closeEverything();

    static bool waitFor(const std::function<bool()> &done, int timeoutMs = 15000);

    // Runs wmctrl on the X display; its output's lines.
    QStringList wmctrl(const QStringList &arguments) const;

private:
    QVariant property(const QString &name) const;
    bool callManager(const QString &method, const QVariantList &arguments) const;

    QTemporaryDir m_folder;
    QString m_error;
    QString m_display;
    PrivateBus m_bus;
    QProcess m_kwin;
    std::unique_ptr<QDBusConnection> m_connection;
    SessionClients m_clients{m_folder.path()};
};
