// The simulated Mac's world reader: any bytes give a world or an error, and what it writes
// back of a world it accepted, it accepts again.
#include "platform/sim/WorldJson.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const sim::WorldReading reading =
        sim::readWorld(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!reading.world)
        return 0;
    if (!sim::readWorld(sim::writeWorld(*reading.world)).world)
        std::abort();
    return 0;
}
