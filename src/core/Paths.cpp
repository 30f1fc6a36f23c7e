#include "core/Paths.h"

#include <QDir>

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
    if (base.isEmpty() || base == u"/")
        return path;
    if (path == base)
        return QStringLiteral("~");
    if (path.startsWith(base + u'/'))
        return u'~' + path.mid(base.size());
    return path;
}

QString standardized(const QString &path)
{
    return path.isEmpty() ? path : QDir::cleanPath(path);
}

} // namespace Paths
