#pragma once

#include <QIcon>
#include <QString>

#include <optional>

class Workspace;

// The icon the file manager shows for a file or app.
QIcon fileIcon(const QString &path, Workspace &workspace);
// The icon of the installed app with this bundle id; null when it is not installed.
QIcon appIcon(const std::optional<QString> &bundleID, Workspace &workspace);
