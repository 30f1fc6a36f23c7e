/*
 * Finds the Xcode project around a document by climbing from the document's folder towards the
 * home folder, and stops at the first folder that holds a container. The home folder itself is not
 * searched.
 */
#include "matching/JetBrainsRecents.h"

#include "core/Paths.h"

#include <QDir>

#include <algorithm>

namespace {

QString parentFolder(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash > 0 ? path.first(slash) : QStringLiteral("/");
}

// The container in this one folder, if any: a workspace before a project before a package.
std::optional<QString> containerIn(const QString &dir)
{
    QStringList names =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Makes the pick repeatable when a folder holds several: "A.xcodeproj" comes before
    // "B.xcodeproj".
    std::sort(names.begin(), names.end());
    for (const QLatin1String suffix : {QLatin1String(".xcworkspace"), QLatin1String(".xcodeproj")}) {
        const auto found = std::find_if(names.cbegin(), names.cend(),
                                        [&](const QString &name) { return name.endsWith(suffix); });
        if (found != names.cend())
            return dir + u'/' + *found;
    }
    // A package is named by its folder, not by its manifest file.
    if (names.contains(QStringLiteral("Package.swift")))
        return dir;
    return std::nullopt;
}

} // namespace

std::optional<QString> findXcodeProject(const QString &documentPath, const QString &home)
{
    const QString base = Paths::standardized(home);
    // Only folders strictly inside the home folder: "/Users/bob2" is not inside "/Users/bob".
    const QString inside = base.endsWith(u'/') ? base : base + u'/';
    // With the home "/Users/bob", the document "/Users/bob/app/src/a.swift" tries "app/src" and
    // then "app".
    for (QString dir = parentFolder(Paths::standardized(documentPath)); dir.size() > base.size();
         dir = parentFolder(dir)) {
        if (!dir.startsWith(inside))
            return std::nullopt;
        if (auto container = containerIn(dir))
            return container;
    }
    return std::nullopt;
}
