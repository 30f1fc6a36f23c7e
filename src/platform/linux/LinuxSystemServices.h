#pragma once

#include "platform/ProgramFiles.h"
#include "platform/SystemServices.h"

// Lines go to syslog.
class Syslog : public SystemLog {
public:
    Syslog();
    void write(const QString &line) override;
};

// The XDG folders: the layout and app data live in the data home (~/.local/share).
class XdgFolders : public Folders {
public:
    QString home() override;
    QString temporary() override;
    QString applicationSupport() override;
};

// Start at login through an XDG autostart entry, named by the app's id in the config home's
// autostart folder, which starts this executable wherever it was installed.
class AutostartLoginItem : public LoginItem {
public:
    bool isEnabled() override;
    QString setEnabled(bool enabled) override;
    static QString entryPath();
};

// This executable, wherever it was installed: Linux has no one folder programs must run from.
class ExecutableFiles : public ProgramFiles {
public:
    QString location() override;
    std::optional<QString> applicationsFolder() override { return std::nullopt; }
    // The dpkg package that installed this executable.
    std::optional<QString> owningPackage() override;
    bool exists(const QString &path) override;
    QString moveToTrash(const QString &path) override;
    QString copy(const QString &from, const QString &to) override;
};
