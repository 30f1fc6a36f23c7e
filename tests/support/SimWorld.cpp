#include "support/SimWorld.h"

#include "core/VirtualClock.h"

std::unique_ptr<SimulatedMac> simulatedMac(const QByteArray &world)
{
    SimulatedMac::Opening opening = SimulatedMac::fromJson(world);
    if (!opening.mac)
        qFatal("test world does not load: %s", qPrintable(opening.error));
    // Tests move time themselves, so that Macs of one test never advance each other's clocks.
    if (VirtualClock *clock = opening.mac->virtualClock())
        clock->setAutoAdvance(false);
    return std::move(opening.mac);
}

void runFor(SimulatedMac &mac, qint64 ms)
{
    VirtualClock *clock = mac.virtualClock();
    Q_ASSERT(clock);
    bool reached = false;
    clock->callAfter(ms, [&reached] { reached = true; });
    while (!reached && clock->advance()) {
    }
}

void runUntilIdle(SimulatedMac &mac)
{
    VirtualClock *clock = mac.virtualClock();
    Q_ASSERT(clock);
    while (clock->advance()) {
    }
}
