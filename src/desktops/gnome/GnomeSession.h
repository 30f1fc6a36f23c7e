#pragma once

#include <QStringList>

// The session says it is GNOME's (XDG_CURRENT_DESKTOP), whether or not Tovali's extension
// answers. Inline: a command asks before it loads anything of GNOME's.
inline bool isGnomeSession()
{
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':');
    return desktops.contains(QStringLiteral("GNOME"), Qt::CaseInsensitive);
}
