#pragma once

#include "platform/sim/World.h"

#include <QByteArray>

namespace sim {

struct WorldReading {
    std::optional<World> world;
    // Why the text is not a world.
    QString error;
};

// A world file's text to a world, every default filled in.
WorldReading readWorld(const QByteArray &json);
// The canonical text of a world: every key written, so reading it back and writing again
// gives the same bytes.
QByteArray writeWorld(const World &world);

} // namespace sim
