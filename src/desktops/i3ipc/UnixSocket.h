#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

// A connected stream socket to a path, driven with deadlines: what the window manager's IPC
// needs and no more, so that a command loads no network library for it.
class UnixSocket {
public:
    UnixSocket() = default;
    UnixSocket(const UnixSocket &) = delete;
    UnixSocket &operator=(const UnixSocket &) = delete;
    ~UnixSocket();

    // False, with error() saying why, when nothing listens there.
    bool connectTo(const QString &path);
    bool isConnected() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }

    bool writeAll(const QByteArray &bytes, QDeadlineTimer deadline);
    // What has come in, once something has or the deadline passed: empty on timeout and at
    // the end of the stream, which closed() tells apart.
    QByteArray readSome(QDeadlineTimer deadline);
    // What has come in, without waiting.
    QByteArray readAvailable() { return readSome(QDeadlineTimer(0)); }
    bool closed() const { return m_closed; }
    QString error() const { return m_error; }

private:
    bool waitFor(short events, QDeadlineTimer deadline);
    void setError(int code);

    int m_fd = -1;
    bool m_closed = false;
    QString m_error;
};
