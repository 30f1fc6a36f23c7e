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
    if (worldPath.isEmpty())
        return failure(QStringLiteral("tovali: cannot find the world: TOVALI_SIM_WORLD or "
                                      "XDG_STATE_HOME is not valid in the file system's encoding"));
    SimulatedMac::Opening opening = SimulatedMac::fromFile(worldPath);
    if (!opening.mac)
        return failure(QStringLiteral("tovali: cannot load world %1: %2").arg(worldPath, opening.error));
    Backend backend;
    backend.mac = opening.mac.get();
    // Element ids a scan learned serve the next run's first scan; they are checked at use.
    const QString state = SimulatedMac::stateFolder();
    backend.desktops = std::make_unique<MacDesktops>(
        *opening.mac, state.isEmpty() ? QString() : state + QStringLiteral("/tovali/element-ids.json"));
    backend.platform = std::move(opening.mac);
    return backend;
}
