#pragma once

#include "platform/linux/GioServices.h"

// The GIO services themselves.
class GioLibrary : public GioServices {
public:
    GioLibrary();

    std::unique_ptr<Workspace> workspace(Processes &processes) override;
    QList<DesktopEntry> installedApps() override;
    std::optional<DesktopEntry> appWithID(const QString &id) override;

private:
    struct Apps;
    // Never destroyed: GIO's monitor may report while the process ends.
    Apps *m_apps;
};
