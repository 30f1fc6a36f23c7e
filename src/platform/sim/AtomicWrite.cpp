/*
 * Replaces a file's whole contents and reports failure as text.
 */
#include "platform/sim/AtomicWrite.h"

#include <QSaveFile>

namespace sim {

QString writeAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // A short write counts as failure, and without a commit the old file stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return {};
}

} // namespace sim
