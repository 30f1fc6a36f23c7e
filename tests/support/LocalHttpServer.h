#pragma once

#include <QHash>
#include <QTcpServer>
#include <QUrl>

// A small HTTP server on 127.0.0.1 for tests: it answers GET requests for the paths it was
// given and counts them. It runs on the test's own event loop.
class LocalHttpServer {
public:
    LocalHttpServer();

    // http://127.0.0.1:<port><path>
    QUrl url(const QString &path) const;
    void serve(const QString &path, const QByteArray &body);
    // Sends only the first `sent` bytes of body, without a length; then it closes the
    // connection, or holds it open as a stalled transfer does.
    enum class Ending { close, hold };
    void servePart(const QString &path, const QByteArray &body, qsizetype sent, Ending ending);
    // Sends body one byte every msPerByte, in real time, as a server that barely keeps a
    // transfer alive does.
    void serveSlowly(const QString &path, const QByteArray &body, int msPerByte);
    void redirect(const QString &path, const QUrl &target);
    int requestCount(const QString &path) const { return m_requests.value(path); }

    // An address on this machine where nothing listens.
    static QUrl unreachableURL();

private:
    void answer(QTcpSocket *socket, const QString &path);

    QTcpServer m_server;
    struct Response {
        QByteArray bytes;
        Ending ending = Ending::close;
        // Sent after bytes, one byte at a time.
        QByteArray trickle;
        int msPerByte = 0;
    };
    QHash<QString, Response> m_responses;
    QHash<QString, int> m_requests;
};
