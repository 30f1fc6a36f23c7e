#pragma once

#include <QString>

// Path spellings shared by the layout, matching and capture.
namespace Paths {

// "~" and "~/…" become the home folder and paths inside it; anything else is unchanged.
QString expandTilde(const QString &path, const QString &home);
// The home folder itself becomes "~" and paths inside it "~/…".
QString abbreviateWithTilde(const QString &path, const QString &home);
// Removes ".", ".." and empty components (a trailing "/" included).
QString standardized(const QString &path);

} // namespace Paths
