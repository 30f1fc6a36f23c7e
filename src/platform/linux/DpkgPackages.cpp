#include "platform/linux/DpkgPackages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Lists are named <package>.list, or <package>:<architecture>.list for a package several
// architectures may install.
QString packageOfList(const QString &listName)
{
    return listName.chopped(5).section(u':', 0, 0);
}

} // namespace

std::optional<QString> dpkgPackageOwning(const QString &path, const QString &infoFolder)
{
    const QDir folder(infoFolder);
    QStringList lists = folder.entryList({QStringLiteral("*.list")}, QDir::Files);
    // A program is mostly packaged under its own name: that list is read first, which spares
    // reading all of them at every start of an installed program.
    const QString likely = QFileInfo(path).fileName();
    std::stable_partition(lists.begin(), lists.end(),
                          [&](const QString &name) { return packageOfList(name) == likely; });
    // Each list names one installed path a line.
    const QByteArray line = '\n' + QFile::encodeName(path) + '\n';
    for (const QString &name : lists) {
        QFile list(folder.filePath(name));
        if (!list.open(QIODevice::ReadOnly))
            continue;
        if (('\n' + list.readAll() + '\n').contains(line))
            return packageOfList(name);
    }
    return std::nullopt;
}
