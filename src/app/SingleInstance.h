#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <optional>

// One menu-bar app per user and display. The first start holds a lock for as long as its
// process lives and answers on a socket beside it; a later start hands its request to it (the
// window to show) and ends. Whether an app runs is the lock's to say: a busy app keeps its
// socket, and a crashed one leaves nothing that stops the next start. A later start for
// another layout file or platform is told so, instead of opening the running app's window.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // What a start works on: the layout file it names (empty: the default one) and the
    // platform it names (empty: the session's own).
    struct Identity {
        QString layout;
        QString platform;

        friend bool operator==(const Identity &, const Identity &) = default;
    };

    enum class Role {
        // This start is the app: it holds the lock and listens.
        first,
        // The running app took the request.
        handedOver,
        // The running app works on another layout or platform (detail says which).
        refused,
        // An app runs but did not answer in time.
        unanswered,
    };
    struct Start {
        Role role = Role::first;
        QString detail;
    };

    // The socket's full path, one per display: in the runtime folder, the user's only.
    static QString defaultSocketPath();

    explicit SingleInstance(Identity identity, QString socketPath = defaultSocketPath());
    ~SingleInstance() override;

    // Becomes the app, or hands windowToShow (none: "I was started again") to the running one.
    Start start(const std::optional<QString> &windowToShow);
    // Why a first start cannot answer later ones; empty when it can.
    QString listenError() const { return m_listenError; }

    // A request line longer than this is nobody's start: the connection is dropped.
    static constexpr qint64 maxRequestBytes = 64 * 1024;

signals:
    // A later start asked for this window (none: only to be brought forward).
    void requested(const std::optional<QString> &windowToShow);

private:
    bool takeLock();
    Start handOver(const std::optional<QString> &windowToShow);
    void listen();
    void answer(QLocalSocket *socket);

    Identity m_identity;
    QString m_socketPath;
    int m_lock = -1;
    QLocalServer m_server;
    QString m_listenError;
};
