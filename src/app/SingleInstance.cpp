#include "app/SingleInstance.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

// Generous for a local socket; a stuck peer must not keep a start from ending.
constexpr int exchangeTimeoutMs = 2000;
const QByteArray acknowledgement = "ok\n";
const QString showKey = QStringLiteral("show");

QByteArray request(const std::optional<QString> &windowToShow)
{
    QJsonObject object;
    if (windowToShow)
        object.insert(showKey, *windowToShow);
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

QString SingleInstance::defaultSocketPath()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(runtime).filePath(QStringLiteral("tovali-app"));
}

SingleInstance::SingleInstance(QString socketPath)
    : m_socketPath(std::move(socketPath))
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection())
            answer(socket);
    });
}

bool SingleInstance::handOver(const std::optional<QString> &windowToShow)
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(exchangeTimeoutMs))
        return false;
    socket.write(request(windowToShow));
    if (!socket.waitForBytesWritten(exchangeTimeoutMs))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(exchangeTimeoutMs))
            return false;
    }
    return socket.readLine() == acknowledgement;
}

bool SingleInstance::listen()
{
    if (m_server.listen(m_socketPath))
        return true;
    // Nobody answered handOver(), so what is there is a crashed app's socket.
    QLocalServer::removeServer(m_socketPath);
    return m_server.listen(m_socketPath);
}

void SingleInstance::answer(QLocalSocket *socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (!socket->canReadLine())
            return;
        const QJsonObject object = QJsonDocument::fromJson(socket->readLine()).object();
        socket->write(acknowledgement);
        socket->disconnectFromServer();
        const QJsonValue show = object.value(showKey);
        emit requested(show.isString() ? std::optional(show.toString()) : std::nullopt);
    });
}
