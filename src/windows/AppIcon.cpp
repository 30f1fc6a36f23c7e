/*
 * Turns the workspace's icon names for a file into an icon, and finds an app's icon through the
 * path of its bundle.
 */
#include "windows/AppIcon.h"

#include "model/LaunchItem.h"
#include "platform/Workspace.h"

#include <QFileInfo>

QIcon fileIcon(const QString &path, Workspace &workspace)
{
    const QStringList names = workspace.iconNames(path);
    for (const QString &name : names) {
        // The first usable name wins, so the order of the list matters. A full path is taken
        // without asking the theme.
        if (QFileInfo(name).isAbsolute())
            return QIcon(name);
        if (QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    }
    return names.isEmpty() ? QIcon() : QIcon::fromTheme(names.last());
}

QIcon appIcon(const std::optional<QString> &bundleID, Workspace &workspace)
{
    const auto path = appURL(bundleID, workspace);
    return path ? fileIcon(*path, workspace) : QIcon();
}
