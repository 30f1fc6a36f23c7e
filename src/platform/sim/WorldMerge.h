#pragma once

#include "platform/sim/World.h"

namespace sim {

// The world another process left in the file while a run went on from base, with the run's own
// changes (from base to mine) made to it. What the run left as it was is theirs; what it changed
// is its own, down to single displays, spaces, apps, processes and windows (by id: what it
// removed goes, what it added comes, windows in front); the journal keeps their new lines, then
// the run's; the time is the later one.
World mergedWorld(const World &base, const World &mine, const World &theirs);

// Writes a run's world back to its file, under the file's lock, on top of whatever world another
// process wrote there since the run read it (loaded). Why it failed, or empty.
QString writeRunBack(const QString &path, const World &loaded, const World &world);

} // namespace sim
