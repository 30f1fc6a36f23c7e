#pragma once

#include "desktops/i3ipc/IpcMessage.h"
#include "desktops/i3ipc/UnixSocket.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QSocketNotifier;

// Tovali's two connections to an i3 or sway IPC socket: one for requests, answered in turn,
// and one subscribed to workspace and window events, which come in through the event loop.
// Events never mix with answers, so a request can wait for its answer alone.
class I3Connection : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultReplyTimeoutMs = 2000;

    struct Opening {
        std::unique_ptr<I3Connection> connection;
        QString error;
    };
    // Connects both and subscribes; replyTimeoutMs bounds every wait for an answer.
    static Opening open(const QString &socketPath, int replyTimeoutMs = defaultReplyTimeoutMs);
    ~I3Connection() override;

    QString socketPath() const { return m_path; }

    // Sends a message and waits, at most the reply timeout, for its answer's payload; none on
    // failure, and error() says why. A request that went unanswered leaves its connection
    // (a late answer would be taken for the next one's): the next request opens another.
    std::optional<QByteArray> request(quint32 type, const QByteArray &payload = {});
    QString error() const { return m_error; }

signals:
    // An event that came in: its number without the event bit, and its JSON.
    void event(quint32 type, const QByteArray &payload);
    // The window manager is gone (or spoke nonsense): no more events come.
    void broken();

private:
    I3Connection(QString path, int replyTimeoutMs);
    bool connectRequests();
    bool subscribe();
    void readEvents();
    void fail(const QString &why);

    QString m_path;
    int m_replyTimeoutMs;
    QString m_error;
    std::unique_ptr<UnixSocket> m_requests;
    IpcMessage::Reader m_requestReader;
    UnixSocket m_events;
    QSocketNotifier *m_eventsWaiting = nullptr;
    IpcMessage::Reader m_eventReader;
    bool m_brokenSignalled = false;
};
