/*
 * Rewrites path spellings and asks the file system what is there. The tilde functions work on text
 * alone, with the home folder passed in, while environment values pass through fromSystem before
 * they are used as paths.
 */
#include "core/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Paths {

QString expandTilde(const QString &path, const QString &home)
{
    if (path == u"~")
        return home;
    if (path.startsWith(u"~/"))
        return home + path.mid(1);
    return path;
}

QString abbreviateWithTilde(const QString &path, const QString &home)
{
    const QString base = standardized(home);
    // Every absolute path lies inside "/", so with such a home, or none, nothing is abbreviated.
    if (base.isEmpty() || base == u"/")
        return path;
    if (path == base)
        return QStringLiteral("~");
    // The added slash keeps siblings out: with home /home/me, /home/me/a becomes ~/a but
    // /home/media stays.
    if (path.startsWith(base + u'/'))
        return u'~' + path.mid(base.size());
    return path;
}

QString standardized(const QString &path)
{
    return path.isEmpty() ? path : QDir::cleanPath(path);
}

QString absoluteKeepingParents(const QString &path)
{
    QStringList kept;
    for (const QString &component : QDir::current().absoluteFilePath(path).split(u'/')) {
        // /a//./b/../c becomes /a/b/../c.
        if (!component.isEmpty() && component != u".")
            kept.append(component);
    }
    return u'/' + kept.join(u'/');
}

std::optional<QString> fromSystem(const QByteArray &name)
{
    const QString text = QFile::decodeName(name);
    // Decoding does not report bad bytes, but they do not survive the way back, so a difference
    // reveals them.
    if (QFile::encodeName(text) != name)
        return std::nullopt;
    return text;
}

std::optional<QString> fromEnvironment(const char *variable)
{
    return fromSystem(qgetenv(variable));
}

bool exists(const QString &path)
{
    return !path.contains(QChar(0)) && QFileInfo::exists(path);
}

QString stateFolder()
{
    const auto state = fromEnvironment("XDG_STATE_HOME");
    if (!state)
        return {};
    return state->isEmpty() ? QDir::homePath() + QStringLiteral("/.local/state") : *state;
}

bool isFolder(const QString &path)
{
    return !path.contains(QChar(0)) && QFileInfo(path).isDir();
}

} // namespace Paths
