/*
 * Answers HTTP requests on the loopback interface from responses built in advance. The serving
 * methods and redirect() store a response, status line and headers included, under its path, where
 * a later one replaces the earlier. The handlers set up in the constructor wait for a request's
 * headers and pass its target to answer(), which writes the stored bytes and then closes, holds or
 * trickles.
 */
#include "support/LocalHttpServer.h"

#include <QTcpSocket>
#include <QTimer>

LocalHttpServer::LocalHttpServer()
{
    if (!m_server.listen(QHostAddress::LocalHost))
        qFatal("test server cannot listen on 127.0.0.1: %s", qPrintable(m_server.errorString()));
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // One request per connection; its headers end with an empty line.
                const QByteArray head = socket->peek(65536);
                // The request is peeked and stays in the buffer, so headers split over several
                // reads are seen whole on a later signal. The property keeps more data on the
                // socket from being answered again.
                if (socket->property("answered").toBool() || !head.contains("\r\n\r\n"))
                    return;
                socket->setProperty("answered", true);
                // "GET /feed.json HTTP/1.1" splits into three parts, and part 1 is the path; a
                // line without spaces gives an empty path.
                const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
                answer(socket, QString::fromLatin1(requestLine.value(1)));
            });
        }
    });
}

QUrl LocalHttpServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void LocalHttpServer::serve(const QString &path, const QByteArray &body)
{
    m_responses[path] = {"HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                         "\r\nConnection: close\r\n\r\n" + body};
}

void LocalHttpServer::servePart(const QString &path, const QByteArray &body, qsizetype sent, Ending ending)
{
    m_responses[path] = {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body.left(sent), ending};
}

void LocalHttpServer::serveSlowly(const QString &path, const QByteArray &body, int msPerByte)
{
    m_responses[path] = {"HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                             "\r\nConnection: close\r\n\r\n",
                         Ending::close, body, msPerByte};
}

void LocalHttpServer::redirect(const QString &path, const QUrl &target)
{
    m_responses[path] = {"HTTP/1.1 302 Found\r\nLocation: " + target.toEncoded() +
                         "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"};
}

QUrl LocalHttpServer::unreachableURL()
{
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    // The system chose this free port; it must be read before close(), after which serverPort() is
    // 0.
    const quint16 port = closed.serverPort();
    closed.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(port));
}

void LocalHttpServer::answer(QTcpSocket *socket, const QString &path)
{
    // Counted before the lookup, so requests answered with 404 count too.
    ++m_requests[path];
    const Response response = m_responses.value(
        path, {"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"});
    socket->write(response.bytes);
    if (!response.trickle.isEmpty()) {
        // The socket owns the timer, so a client that leaves early ends the trickle. A body of 3
        // bytes at 10 ms goes out at about 10, 20 and 30 ms, and the connection closes with the
        // last byte.
        auto *timer = new QTimer(socket);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, rest = response.trickle]() mutable {
            socket->write(rest.left(1));
            rest.remove(0, 1);
            if (rest.isEmpty()) {
                timer->stop();
                socket->disconnectFromHost();
            }
        });
        timer->start(response.msPerByte);
    } else if (response.ending == Ending::close) {
        socket->disconnectFromHost();
    }
}
