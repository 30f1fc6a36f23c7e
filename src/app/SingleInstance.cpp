#include "app/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Generous for a local socket; a stopped or stuck app must not keep a start from ending.
constexpr int exchangeTimeoutMs = 2000;
// How long a start waits for an app that holds the lock but does not listen yet.
constexpr int connectRetryMs = 50;
const QByteArray acknowledgement = "ok\n";
const QByteArray refusalPrefix = "other ";
const QString showKey = QStringLiteral("show");
const QString layoutKey = QStringLiteral("layout");
const QString platformKey = QStringLiteral("platform");

QByteArray line(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

QString described(const SingleInstance::Identity &identity)
{
    const QString layout = identity.layout.isEmpty() ? QStringLiteral("the default layout") : identity.layout;
    return identity.platform.isEmpty() ? layout : layout + QStringLiteral(" on platform ") + identity.platform;
}

} // namespace

QString SingleInstance::defaultSocketPath()
{
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("DISPLAY");
    // A display name may hold anything; the socket's name holds only what a file name can.
    display.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(runtime).filePath(QStringLiteral("tovali-app-") + display);
}

SingleInstance::SingleInstance(Identity identity, QString socketPath)
    : m_identity(std::move(identity))
    , m_socketPath(std::move(socketPath))
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection())
            answer(socket);
    });
}

SingleInstance::~SingleInstance()
{
    m_server.close();
    if (m_lock >= 0)
        ::close(m_lock);
}

SingleInstance::Start SingleInstance::start(const std::optional<QString> &windowToShow)
{
    if (!takeLock())
        return handOver(windowToShow);
    listen();
    return {Role::first, {}};
}

// Held until the process ends, however it ends; the kernel lets go of it then.
bool SingleInstance::takeLock()
{
    const QByteArray path = QFile::encodeName(m_socketPath + QStringLiteral(".lock"));
    m_lock = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_lock < 0)
        return true; // Without a lock file there is no telling; this start runs.
    if (::flock(m_lock, LOCK_EX | LOCK_NB) == 0)
        return true;
    ::close(m_lock);
    m_lock = -1;
    return false;
}

SingleInstance::Start SingleInstance::handOver(const std::optional<QString> &windowToShow)
{
    QJsonObject request{{layoutKey, m_identity.layout}, {platformKey, m_identity.platform}};
    if (windowToShow)
        request.insert(showKey, *windowToShow);
    const QDeadlineTimer deadline(exchangeTimeoutMs);
    QLocalSocket socket;
    // The app holds the lock from its first moment but listens a moment later.
    for (;;) {
        socket.connectToServer(m_socketPath);
        if (socket.waitForConnected(int(deadline.remainingTime())))
            break;
        if (deadline.hasExpired())
            return {Role::unanswered, {}};
        QThread::msleep(connectRetryMs);
    }
    socket.write(line(request));
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return {Role::unanswered, {}};
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return {Role::unanswered, {}};
    }
    const QByteArray answer = socket.readLine();
    if (answer == acknowledgement)
        return {Role::handedOver, {}};
    if (answer.startsWith(refusalPrefix))
        return {Role::refused, QString::fromUtf8(answer.mid(refusalPrefix.size()).trimmed())};
    return {Role::unanswered, {}};
}

void SingleInstance::listen()
{
    // Holding the lock, this is the one app: what is there is a crashed app's socket.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server.listen(m_socketPath))
        m_listenError = m_server.errorString();
}

void SingleInstance::answer(QLocalSocket *socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > maxRequestBytes)
                socket->abort();
            return;
        }
        const QJsonObject object = QJsonDocument::fromJson(socket->readLine(maxRequestBytes)).object();
        const Identity theirs{object.value(layoutKey).toString(), object.value(platformKey).toString()};
        if (theirs != m_identity) {
            socket->write(refusalPrefix + described(m_identity).toUtf8().replace('\n', ' ') + '\n');
            socket->disconnectFromServer();
            return;
        }
        socket->write(acknowledgement);
        socket->disconnectFromServer();
        const QJsonValue show = object.value(showKey);
        emit requested(show.isString() ? std::optional(show.toString()) : std::nullopt);
    });
}
