#pragma once

#include <QString>

// Orders versions by their numeric parts, each as a whole number: "1.10" is newer than "1.9",
// "1.0" equals "1". Negative when a is older than b, 0 when equal, positive when newer.
int compareVersions(const QString &a, const QString &b);
