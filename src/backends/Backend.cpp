#include "backends/Backend.h"

#include "desktops/mac/MacDesktops.h"
#include "platform/sim/SimulatedMac.h"

namespace {

Backend failure(const QString &error)
{
    Backend backend;
    backend.error = error;
    return backend;
}

} // namespace

Backend chooseBackend()
{
    const QString name = qEnvironmentVariable("TOVALI_PLATFORM", QStringLiteral("sim"));
    if (name != u"sim" && !name.isEmpty())
        return failure(QStringLiteral("tovali: unknown platform “%1” in TOVALI_PLATFORM; the "
                                      "only one is “sim”")
                           .arg(name));
    const QString worldPath = SimulatedMac::defaultWorldPath();
    SimulatedMac::Opening opening = SimulatedMac::fromFile(worldPath);
    if (!opening.mac)
        return failure(QStringLiteral("tovali: cannot load world %1: %2").arg(worldPath, opening.error));
    Backend backend;
    backend.mac = opening.mac.get();
    backend.desktops = std::make_unique<MacDesktops>(*opening.mac);
    backend.platform = std::move(opening.mac);
    return backend;
}
