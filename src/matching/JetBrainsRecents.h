#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class Platform;

// The recent-project lists of one IDE family, which tell the project of a window by its
// frame title. The lists are cached for 60 seconds per application data folder.
namespace JetBrainsRecents {

struct Maps {
    // lowercased leading segment of a frame title -> project path
    QHash<QString, QString> byFrameTitle;
    // lowercased last path component -> project path
    QHash<QString, QString> byFolder;
};

struct RecentProject {
    QString path;
    QString frameTitle;

    friend bool operator==(const RecentProject &, const RecentProject &) = default;
};

bool isIDE(const QString &bundleID);
// A window title cut to its project part.
QString leadingTitleSegment(const QString &title);
// "JetBrains/PyCharm", "Google/AndroidStudio", or none.
std::optional<QString> productFolder(const std::optional<QString> &bundleID);
QList<RecentProject> parse(const QString &text, const QString &home);
// Reads the lists under the platform's application data folder; the empty key reads all.
Maps load(const QString &folderKey, Platform &platform);
// The project path of an IDE window, from its title segment.
std::optional<QString> lookup(const QString &segment, const std::optional<QString> &bundleID,
                              Platform &platform);
// How many times lists were read from disk since the process started (for measurements).
qint64 loadCount();

} // namespace JetBrainsRecents

// The workspace, project or package folder that encloses a document inside the home folder.
std::optional<QString> findXcodeProject(const QString &documentPath, const QString &home);
