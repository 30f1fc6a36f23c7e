#pragma once

#include <QList>
#include <QString>

// The system log.
class SystemLog {
public:
    virtual ~SystemLog() = default;
    virtual void write(const QString &line) = 0;
};

// Where the system keeps things for the user.
class Folders {
public:
    virtual ~Folders() = default;
    virtual QString home() = 0;
    virtual QString temporary() = 0;
    // The per-user application data folder ("Application Support").
    virtual QString applicationSupport() = 0;
};

// Starting the application at login.
class LoginItem {
public:
    virtual ~LoginItem() = default;
    virtual bool isEnabled() = 0;
    // Registers or unregisters the application; returns the error description on failure.
    virtual QString setEnabled(bool enabled) = 0;
};
