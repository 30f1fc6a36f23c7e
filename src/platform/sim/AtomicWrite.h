#pragma once

#include <QByteArray>
#include <QString>

namespace sim {

// Writes a file through a temporary one renamed over it, so that a reader finds the old text or
// the new one, never part of either. Why it failed, or empty.
QString writeAtomically(const QString &path, const QByteArray &bytes);

} // namespace sim
