#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// An i3 or a sway in miniature for tests: a Unix socket that speaks their IPC from a thread of
// its own, over workspaces and windows that change as the real ones do on the commands Tovali
// sends (switch, move, rename), with the events the real ones send, and with faults: effects
// that come late, answers that never come, a length no window manager sends. It records every
// message it gets.
class FakeI3Peer {
public:
    enum class Kind { i3, sway };
    struct Window {
        // A Wayland app's id (sway only); an X11 window has a class instead.
        QString appID;
        QString instance;
        QString className;
        QString title;
        // i3's tree names no processes: the pid is then the X11 window's, for the test to tell.
        qint32 pid = 0;
        bool floating = false;
        bool fullscreen = false;
    };
    struct Workspace {
        qint64 num = -1;
        QString name;
    };

    // Starts with workspace 1, focused and empty.
    explicit FakeI3Peer(Kind kind = Kind::sway);
    ~FakeI3Peer();

    QString socketPath() const { return m_folder.filePath(QStringLiteral("ipc.sock")); }

    // The world, changed as a user or an app would change it; watchers hear of it.
    void addWorkspace(const QString &name);
    // Returns the container id; the window's workspace is made when missing.
    quint64 addWindow(qint64 workspace, const Window &window);
    quint64 addToScratchpad(const Window &window);
    void closeWindow(quint64 conID);
    // The X11 window id of a window, as i3 and XWayland have them; 0 for a Wayland one.
    quint32 x11Window(quint64 conID) const;

    QList<Workspace> workspaces() const;
    qint64 focusedWorkspace() const;
    // The number of the workspace a window is on; none when it is gone.
    std::optional<qint64> workspaceOf(quint64 conID) const;

    // Commands take effect, and their events come, this long after their answer.
    void setEffectDelay(std::chrono::milliseconds delay);
    // Messages of this type are read and never answered.
    void neverAnswer(quint32 type);
    // Messages of this type are answered with a length longer than any window manager sends.
    void answerOversized(quint32 type);

    // What Tovali sent: every RUN_COMMAND's text, in order, and how many messages of a type.
    QStringList commands() const;
    int messageCount(quint32 type) const;

private:
    struct Con {
        quint64 id = 0;
        qint64 workspace = 0;
        quint32 x11Window = 0;
        Window window;
        bool scratchpad = false;
    };
    struct Client {
        int fd = -1;
        QByteArray buffer;
        bool subscribed = false;
    };
    using Clock = std::chrono::steady_clock;

    void serve();
    void accept();
    bool readFrom(Client &client);
    void answer(Client &client, quint32 type, const QByteArray &payload);
    QByteArray runCommands(const QString &commands, bool now);
    std::optional<QByteArray> runCommand(const QString &command);
    void focus(qint64 num);
    void makeWorkspace(qint64 num, const QString &name);
    void dropIfEmpty(qint64 num);
    void applyDueEffects();
    void sendEvent(quint32 event, const QJsonObject &body);
    QJsonObject workspaceObject(const Workspace &workspace) const;
    QByteArray workspacesJson() const;
    QByteArray treeJson() const;
    QJsonObject conObject(const Con &con) const;
    quint64 nextID();

    QTemporaryDir m_folder;
    const Kind m_kind;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;

    mutable std::mutex m_mutex;
    std::vector<Client> m_clients;
    QList<Workspace> m_workspaces;
    qint64 m_focused = 1;
    std::map<quint64, Con> m_cons;
    quint64 m_lastID = 0;
    quint32 m_lastX11Window = 0x400000;
    std::chrono::milliseconds m_effectDelay{0};
    std::vector<std::pair<Clock::time_point, QString>> m_pending;
    QSet<quint32> m_silent;
    QSet<quint32> m_oversized;
    QStringList m_commands;
    std::map<quint32, int> m_counts;
};
