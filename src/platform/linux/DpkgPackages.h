#pragma once

#include <QString>

#include <optional>

// The package whose files, as dpkg's database lists them in infoFolder, include path; none
// when no package installed it. Reads the lists directly: asking dpkg-query costs a process
// that reads the same files.
std::optional<QString> dpkgPackageOwning(const QString &path,
                                         const QString &infoFolder = QStringLiteral("/var/lib/dpkg/info"));
