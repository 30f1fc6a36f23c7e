#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

// A D-Bus daemon of a test session's own, started at once; it stops with this.
class PrivateBus {
public:
    // configuration: the daemon's arguments that choose its configuration; environment: what
    // the services it starts on demand find.
    explicit PrivateBus(const QStringList &configuration = {QStringLiteral("--session")},
                        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
    ~PrivateBus();

    // Where clients connect; empty when the daemon did not start.
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};
