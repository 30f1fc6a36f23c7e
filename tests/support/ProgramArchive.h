#pragma once

#include "support/FileContents.h"

#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

// A release's archive of program files: the named files with those bytes, as tar packs them.
inline QByteArray programArchive(const QMap<QString, QByteArray> &files)
{
    QTemporaryDir folder;
    for (auto file = files.begin(); file != files.end(); ++file) {
        QFile member(folder.filePath(file.key()));
        if (!member.open(QIODevice::WriteOnly) || member.write(file.value()) != file.value().size())
            return {};
    }
    const QString archive = folder.filePath(QStringLiteral("release.tar"));
    QStringList arguments{QStringLiteral("-cf"), archive, QStringLiteral("-C"), folder.path(), QStringLiteral("--")};
    arguments += files.keys();
    return QProcess::execute(QStringLiteral("tar"), arguments) == 0 ? fileContents(archive) : QByteArray();
}
