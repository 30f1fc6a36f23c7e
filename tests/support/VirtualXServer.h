#pragma once

#include <QProcess>
#include <QString>

// A virtual X server (Xvfb, 1280×800) on a free display it picks itself, started at once; it
// stops with this.
class VirtualXServer {
public:
    VirtualXServer();
    ~VirtualXServer();

    // ":7" and the like; empty when the server did not start.
    QString display() const { return m_display; }
    // Why it did not start.
    QString error() const { return m_error; }

private:
    QProcess m_server;
    QString m_display;
    QString m_error;
};
