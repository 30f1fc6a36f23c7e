#pragma once

#include "platform/linux/DesktopEntries.h"

#include <memory>

class Processes;
class Workspace;

// What Tovali takes from GIO on Linux: the installed apps, and opening and launching through
// their desktop entries. GIO, and the D-Bus it brings, load only in the runs that use them: a
// command takes them from a module on first use, the app and the tests link them in.
class GioServices {
public:
    virtual ~GioServices() = default;

    virtual std::unique_ptr<Workspace> workspace(Processes &processes) = 0;
    // In id order; read once per process and again after GIO reports a change.
    virtual QList<DesktopEntry> installedApps() = 0;
    virtual std::optional<DesktopEntry> appWithID(const QString &id) = 0;
};

// This process's GIO services, from where its program takes them.
GioServices &gioServices();
