#pragma once

#include "desktops/kwin/KWinPeer.h"
#include "desktops/kwin/ScriptReceiver.h"

#include <QDBusConnection>
#include <QTemporaryDir>

#include <memory>

class QDBusMessage;

// The session's KWin over D-Bus: its desktop manager (org.kde.KWin, /VirtualDesktopManager)
// and its scripting service, which runs Tovali's script from a file. Each run gets a copy of
// the script with Tovali's name, the run's token and the request in front of it; the script
// answers to a ScriptReceiver of this connection.
class KWinDBus : public KWinPeer {
    Q_OBJECT
public:
    static constexpr char service[] = "org.kde.KWin";
    // How long a script run may take to answer.
    static constexpr int scriptTimeoutMs = 2000;

    struct Finding;
    // KWin on the session bus, with its desktop manager; scriptPath: the script's file.
    static Finding find(const QString &scriptPath);
    ~KWinDBus() override;

    std::optional<QList<KWinDesktop>> desktops() override;
    QString currentDesktop() override;
    bool setCurrentDesktop(const QString &id) override;
    bool createDesktop(qsizetype position, const QString &name) override;
    bool setDesktopName(const QString &id, const QString &name) override;
    std::optional<QJsonObject> runScript(const QJsonObject &request) override;
    void watchWindows() override;
    QString error() const override { return m_error; }

private:
    KWinDBus(QDBusConnection bus, QString scriptPath);
    // A call to the desktop manager; its answer, or none (and error() says why).
    std::optional<QDBusMessage> callManager(const QString &interface, const QString &method,
                                            const QVariantList &arguments);
    // Loads and starts a run of the script; its plugin name, or none.
    std::optional<QString> startScript(const QString &token, const QJsonObject &request);
    void unloadScript(const QString &plugin);
    bool fail(const QString &problem);

    QDBusConnection m_bus;
    QString m_scriptPath;
    QTemporaryDir m_runs;
    ScriptReceiver m_receiver;
    quint64 m_lastRun = 0;
    // The run that watches windows, while it runs; it is tried once.
    QString m_watch;
    bool m_watchTried = false;
    QString m_error;
};

struct KWinDBus::Finding {
    std::unique_ptr<KWinDBus> kwin;
    // Why there is none.
    QString error;
};
