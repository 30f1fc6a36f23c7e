/*
 * Takes the lock as the object is built, waiting at most waitMs, and on failure keeps a message
 * telling which kind it was.
 */
#include "platform/sim/WorldFileLock.h"

namespace sim {

WorldFileLock::WorldFileLock(const QString &worldPath)
    : m_file(worldPath + QStringLiteral(".lock"))
{
    if (m_file.tryLock(waitMs))
        return;
    m_error = m_file.error() == QLockFile::LockFailedError
                  ? QStringLiteral("another process holds its lock %1").arg(m_file.fileName())
                  : QStringLiteral("cannot make its lock %1").arg(m_file.fileName());
}

} // namespace sim
