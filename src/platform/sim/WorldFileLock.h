#pragma once

#include <QLockFile>
#include <QString>

namespace sim {

// Held by each writer of a world file from its last reading of the file to its writing, so that
// no other write falls in between: a lock file beside the world, "<world>.lock", there only
// while it is held. A lock whose process is gone is taken over.
class WorldFileLock {
public:
    explicit WorldFileLock(const QString &worldPath);

    // Why the lock could not be had; empty while it is held.
    QString error() const { return m_error; }

private:
    // Another writer holds it only while it reads, merges and writes.
    static constexpr int waitMs = 2000;

    QLockFile m_file;
    QString m_error;
};

} // namespace sim
