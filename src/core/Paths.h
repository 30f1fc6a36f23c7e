#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Path spellings shared by the layout, matching and capture.
namespace Paths {

// "~" and "~/…" become the home folder and paths inside it; anything else is unchanged.
QString expandTilde(const QString &path, const QString &home);
// The home folder itself becomes "~" and paths inside it "~/…".
QString abbreviateWithTilde(const QString &path, const QString &home);
// Removes ".", ".." and empty components (a trailing "/" included).
QString standardized(const QString &path);
// Relative to the current folder, without "." and empty components. ".." stays: the system
// resolves it after following symbolic links, so "link/.." need not be the folder of link.
QString absoluteKeepingParents(const QString &path);

// A file name the system handed over (an argument, an environment value) as text, decoded as
// the file system decodes names. None when its bytes are not valid in that encoding: the text
// would name another file.
std::optional<QString> fromSystem(const QByteArray &name);
// An environment variable as a file name: empty when unset or empty, none as above.
std::optional<QString> fromEnvironment(const char *variable);

// $XDG_STATE_HOME, or ~/.local/state where it is unset: where Tovali keeps what it learned
// between runs. Empty when the variable is not valid in the file system's encoding.
QString stateFolder();

// Whether something is at the path, or a folder is. No file name holds U+0000, so a path with
// one names nothing (and is never handed to the file system, which would complain aloud).
bool exists(const QString &path);
bool isFolder(const QString &path);

} // namespace Paths
