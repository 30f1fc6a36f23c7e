#pragma once

#include "core/Clock.h"
#include "update/UpdateDelegate.h"
#include "update/UpdateDownload.h"
#include "update/UpdateNetwork.h"
#include "update/UpdateSettings.h"
#include "update/UpdateState.h"

#include <QObject>

#include <functional>
#include <memory>

class Platform;

// Checks the update feed (when the user asks, and on a schedule), publishes what it found as
// its state (the update window shows it), downloads and verifies the update, and has the platform install it.
class SoftwareUpdater : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)

public:
    // Scheduled checks: the first this long after start, then one at each interval.
    static constexpr qint64 firstCheckDelayMs = 60 * 1000;
    static constexpr qint64 checkIntervalMs = 24 * 60 * 60 * 1000;

    // settingsFile: an INI file of UpdateSettings. runningVersion: this program's version.
    SoftwareUpdater(Platform &platform, const QString &settingsFile, UpdateDelegate &delegate,
                    QString runningVersion);
    ~SoftwareUpdater() override;

    QString runningVersion() const { return m_runningVersion; }
    // Where updates are looked for.
    QUrl feedURL() const { return m_settings.feedURL(); }
    // False before start and while a check or an install is under way.
    bool canCheckForUpdates() const { return m_started && !m_busy; }
    const UpdateState &state() const { return m_state; }

    bool automaticallyChecks() const;
    void setAutomaticallyChecks(bool on);
    bool automaticallyDownloads() const;
    void setAutomaticallyDownloads(bool on);
    std::optional<QDateTime> lastCheckDate() const;

    // Whether the program has the user's attention now: by default, when one of its windows
    // is active.
    std::function<bool()> inImmediateFocus;

    // Allows checks and starts the schedule; only the first call does anything.
    void start();
    // A check whose every outcome the window shows.
    void checkForUpdates();

    // The user's answers in the window.
    void installUpdate();
    void remindLater();
    void skipThisVersion();
    void cancelDownload();
    void relaunch();
    // Closes the window, whatever it shows.
    void dismiss();

signals:
    void canCheckForUpdatesChanged(bool canCheck);
    void stateChanged();
    void lastCheckDateChanged();

private:
    QCoro::Task<> check(CheckOrigin origin);
    // The newest update the feed offers, or why the feed could not be read.
    struct LookUp {
        std::optional<Release> update;
        QString error;
    };
    QCoro::Task<LookUp> lookUp();
    QCoro::Task<> install(Release release);
    // Downloads and verifies release in the background; it is then ready to install.
    QCoro::Task<> prepare(Release release);
    void present(const Release &release, CheckOrigin origin);
    void attend();
    void finishCycle();
    void fail(const QString &message);
    void setState(UpdateState state);
    void setBusy(bool busy);
    void scheduleCheck(qint64 ms);
    void scheduledCheckDue();
    void noteProgress(qint64 received, qint64 total);
    std::optional<QByteArray> publicKey() const;
    QString downloadPath(const Release &release) const;

    Platform &m_platform;
    UpdateSettings m_settings;
    UpdateDelegate &m_delegate;
    QString m_runningVersion;
    UpdateNetwork m_network;
    UpdateDownload m_download;
    UpdateState m_state;
    bool m_started = false;
    bool m_busy = false;
    // A check has begun and what follows from it is not over; an update left to the
    // program's gentle reminder keeps it open until the next check.
    bool m_inCycle = false;
    PendingCall m_nextCheck;
    qint64 m_downloadStart = 0;
    // A release downloaded and verified in the background.
    std::optional<Release> m_prepared;
};
