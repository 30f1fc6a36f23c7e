#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

enum class ActivationPolicy { regular = 0, accessory = 1, prohibited = 2 };

struct RunningApplication {
    qint32 pid = 0;
    std::optional<QString> bundleID;
    std::optional<QString> localizedName;
    ActivationPolicy policy = ActivationPolicy::regular;
    // When the process started, in the system's own time; none when unknown. With the pid it
    // tells one process from a later one that got the same pid.
    std::optional<qint64> startTime;

    friend bool operator==(const RunningApplication &, const RunningApplication &) = default;
};

// An app the user could pick, as the system lists it.
struct InstalledApplication {
    QString bundleID;
    QString name;
    QString path;

    friend bool operator==(const InstalledApplication &, const InstalledApplication &) = default;
};

struct OpenConfiguration {
    // False: the opened app does not take the focus.
    bool activates = false;
};

// Installed and running applications, and opening things with them.
class Workspace {
public:
    virtual ~Workspace() = default;

    // Location of the installed app with this bundle identifier.
    virtual std::optional<QString> applicationPath(const QString &bundleID) = 0;
    // Location of the app the system would open this URL with.
    virtual std::optional<QString> applicationToOpen(const QUrl &url) = 0;
    // Bundle identifier of the app at a location.
    virtual std::optional<QString> bundleIdentifier(const QString &appPath) = 0;
    // The name the file manager shows for a file or app ("Notes.app" may show as "Notes").
    virtual QString displayName(const QString &path) = 0;
    // The icon the file manager shows for a file or app: an icon file's absolute path or names
    // in the desktop's icon theme, the first one there to be used. Commands show no icons, so
    // the windows make the icon itself and a command loads nothing of the GUI.
    virtual QStringList iconNames(const QString &path) = 0;
    // Every app the user could choose to open things with, by name.
    virtual QList<InstalledApplication> installedApplications() = 0;

    // Hand-overs that return at once; their outcome is not observed.
    virtual void openURLs(const QList<QUrl> &urls, const QString &appPath,
                          const OpenConfiguration &configuration) = 0;
    virtual void openURL(const QUrl &url, const OpenConfiguration &configuration) = 0;
    virtual void openApplication(const QString &appPath, const OpenConfiguration &configuration) = 0;
    // Shows the file, selected, in the system's file manager.
    virtual void revealFile(const QString &path) = 0;

    virtual QList<RunningApplication> runningApplications() = 0;
    virtual std::optional<RunningApplication> runningApplication(qint32 pid) = 0;
    virtual std::optional<RunningApplication> frontmostApplication() = 0;
};
