#pragma once

#include "update/SoftwareUpdater.h"

#include <QDateTime>
#include <QObject>

#include <optional>

class Platform;

// The program's side of updates: starts the updater once, mirrors whether a check may start
// and which update waits for the user's attention, and answers how to remind the user of an
// update a scheduled check found. A program the package manager installed is its to update:
// the updater then never starts, so nothing is checked or replaced. One per process.
class Updater : public QObject, private UpdateDelegate {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(std::optional<QString> pendingVersion READ pendingVersion NOTIFY pendingVersionChanged)
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE
                   setAutomaticallyChecksForUpdates NOTIFY automaticallyChecksForUpdatesChanged)
    Q_PROPERTY(bool automaticallyDownloadsUpdates READ automaticallyDownloadsUpdates WRITE
                   setAutomaticallyDownloadsUpdates NOTIFY automaticallyDownloadsUpdatesChanged)
    Q_PROPERTY(std::optional<QDateTime> lastUpdateCheckDate READ lastUpdateCheckDate NOTIFY
                   lastUpdateCheckDateChanged)

public:
    // settingsFile: where the updater keeps its own settings.
    explicit Updater(Platform &platform, const QString &settingsFile = UpdateSettings::userFile());

    // The package the program was installed as, when the package manager updates it.
    std::optional<QString> installingPackage() const { return m_installingPackage; }
    bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    std::optional<QString> pendingVersion() const { return m_pendingVersion; }
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);
    bool automaticallyDownloadsUpdates() const;
    void setAutomaticallyDownloadsUpdates(bool on);
    std::optional<QDateTime> lastUpdateCheckDate() const;
    // Where updates come from.
    QUrl feedURL() const { return m_controller.feedURL(); }

    SoftwareUpdater &controller() { return m_controller; }

    // Called once at launch; later calls do nothing.
    void start();
    // A check whose outcome the updater's window shows (the menu's and the pane's).
    void checkNow();

signals:
    void canCheckForUpdatesChanged();
    void pendingVersionChanged();
    void automaticallyChecksForUpdatesChanged();
    void automaticallyDownloadsUpdatesChanged();
    void lastUpdateCheckDateChanged();

private:
    void setCanCheckForUpdates(bool can);
    void setPendingVersion(const std::optional<QString> &version);

    bool supportsGentleReminders() override;
    bool showsScheduledUpdateNow(bool inImmediateFocus) override;
    void willShowUpdate(const Release &release, bool shownByUpdater, CheckOrigin origin) override;
    void didAttendToUpdate(const Release &release) override;
    void willFinishUpdateCycle() override;

    SoftwareUpdater m_controller;
    std::optional<QString> m_installingPackage;
    bool m_canCheckForUpdates = false;
    std::optional<QString> m_pendingVersion;
    bool m_started = false;
};
