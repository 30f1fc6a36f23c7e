/*
 * Turns TOVALI_PLATFORM into a platform loaded from the default world file, or into a null
 * platform with the reason as text.
 */
#include "cli/PlatformChoice.h"

#include "platform/sim/SimulatedMac.h"

PlatformChoice choosePlatform()
{
    const QString name = qEnvironmentVariable("TOVALI_PLATFORM", QStringLiteral("sim"));
    // The default above covers only an unset variable; one set to nothing arrives empty and is
    // accepted too.
    if (name != u"sim" && !name.isEmpty())
        return {nullptr, QStringLiteral("tovali: unknown platform “%1” in TOVALI_PLATFORM; the "
                                        "only one is “sim”")
                             .arg(name)};
    const QString worldPath = SimulatedMac::defaultWorldPath();
    SimulatedMac::Opening opening = SimulatedMac::fromFile(worldPath);
    if (!opening.mac)
        return {nullptr,
                QStringLiteral("tovali: cannot load world %1: %2").arg(worldPath, opening.error)};
    return {std::move(opening.mac), {}};
}
