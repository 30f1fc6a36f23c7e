/*
 * Probes the disk on each call: the installed script, located relative to the program's folder,
 * wins, and otherwise the build folder's path is returned unchecked.
 */
#include "desktops/kwin/KWinScript.h"

#include "core/ProgramFile.h"

#include <QDir>
#include <QFileInfo>

namespace KWinScript {

QString path()
{
    const QDir folder = QFileInfo(ProgramFile::path()).dir();
    const QString installed = folder.filePath(QStringLiteral(TOVALI_KWIN_SCRIPT_FROM_COMMAND));
    if (QFileInfo::exists(installed))
        return QDir::cleanPath(installed);
    return folder.filePath(QStringLiteral("kwin/contents/code/main.js"));
}

} // namespace KWinScript
