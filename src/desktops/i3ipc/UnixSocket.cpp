/*
 * A non-blocking Unix stream socket whose reads and writes are tried first and wait in poll only
 * when the kernel has nothing to give or no room. Both share waitFor, which tells a timeout from a
 * failure by leaving the error text untouched. connectTo must have succeeded before reading or
 * writing.
 */
#include "desktops/i3ipc/UnixSocket.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

UnixSocket::~UnixSocket()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool UnixSocket::connectTo(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must be shorter than sun_path, so that the zeroed address keeps a terminating zero
    // after it.
    if (name.isEmpty() || size_t(name.size()) >= sizeof(address.sun_path)) {
        m_error = QStringLiteral("the socket's path is empty or too long");
        return false;
    }
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // A local stream socket connects at once or not at all.
    if (m_fd < 0 || ::connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
        // Taken before close, which may overwrite errno.
        setError(errno);
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        return false;
    }
    return true;
}

bool UnixSocket::waitFor(short events, QDeadlineTimer deadline)
{
    for (;;) {
        pollfd watched{m_fd, events, 0};
        // The time left is computed anew on each round, so interruptions by signals do not stretch
        // the deadline. A deadline without end gives -1, which poll takes as no limit.
        const int ready = ::poll(&watched, 1, int(deadline.remainingTime()));
        // A hang-up or socket error also counts as ready; the send or recv that follows reports
        // it.
        if (ready > 0)
            return true;
        if (ready == 0)
            return false;
        if (errno != EINTR) {
            setError(errno);
            return false;
        }
    }
}

bool UnixSocket::writeAll(const QByteArray &bytes, QDeadlineTimer deadline)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        // MSG_NOSIGNAL turns a vanished peer into an EPIPE error instead of a signal that would
        // end the process.
        const ssize_t sent = ::send(m_fd, bytes.constData() + written, size_t(bytes.size() - written), MSG_NOSIGNAL);
        if (sent >= 0) {
            // A send may take only part of the bytes, and the next round goes on from there.
            written += sent;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!waitFor(POLLOUT, deadline)) {
                if (m_error.isEmpty())
                    m_error = QStringLiteral("the peer took nothing in time");
                return false;
            }
        } else if (errno != EINTR) {
            setError(errno);
            return false;
        }
    }
    return true;
}

QByteArray UnixSocket::readSome(QDeadlineTimer deadline)
{
    char buffer[1 << 16];
    for (;;) {
        const ssize_t received = ::recv(m_fd, buffer, sizeof(buffer), 0);
        if (received > 0)
            return QByteArray(buffer, received);
        if (received == 0) {
            // An orderly end of the stream sets closed without an error text; a failed recv sets
            // both.
            m_closed = true;
            return {};
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // An expired deadline returns without polling, which is how readAvailable avoids
            // waiting.
            if (deadline.hasExpired() || !waitFor(POLLIN, deadline))
                return {};
        } else if (errno != EINTR) {
            setError(errno);
            m_closed = true;
            return {};
        }
    }
}

void UnixSocket::setError(int code)
{
    m_error = QString::fromLocal8Bit(std::strerror(code));
}
