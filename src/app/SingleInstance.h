#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <optional>

// One menu-bar app per user. The first app listens on a local socket in the user's runtime
// folder; a later start hands its window request to it and ends. A socket left behind by an
// app that crashed answers nobody and is taken over.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The socket's full path: in the runtime folder, readable by the user only.
    static QString defaultSocketPath();

    explicit SingleInstance(QString socketPath = defaultSocketPath());

    // Gives the running app the request (the window to show, none for just "I was started
    // again") and returns true once it confirmed; false when no app answers.
    bool handOver(const std::optional<QString> &windowToShow);
    // Starts answering later starts; false (with errorString) when the socket cannot be made.
    bool listen();
    QString errorString() const { return m_server.errorString(); }

signals:
    // A later start asked for this window (none: only to be brought forward).
    void requested(const std::optional<QString> &windowToShow);

private:
    void answer(QLocalSocket *socket);

    QString m_socketPath;
    QLocalServer m_server;
};
