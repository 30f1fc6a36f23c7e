#include "platform/linux/DpkgPackages.h"

#include <QDir>
#include <QFile>

std::optional<QString> dpkgPackageOwning(const QString &path, const QString &infoFolder)
{
    // Each <package>[:<architecture>].list names one installed path a line.
    const QByteArray line = '\n' + QFile::encodeName(path) + '\n';
    const QDir folder(infoFolder);
    for (const QString &name : folder.entryList({QStringLiteral("*.list")}, QDir::Files)) {
        QFile list(folder.filePath(name));
        if (!list.open(QIODevice::ReadOnly))
            continue;
        if (('\n' + list.readAll() + '\n').contains(line))
            return name.chopped(5).section(u':', 0, 0);
    }
    return std::nullopt;
}
