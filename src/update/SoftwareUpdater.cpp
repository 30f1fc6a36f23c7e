/*
 * Finds newer releases in a feed, offers them, and downloads, verifies and installs the one the
 * user accepts. A check, started by the user or the timer, runs lookUp and hands any update to
 * present; from the available step the user installs, postpones or skips it. m_state is the step
 * on show, and commands such as installUpdate and relaunch do nothing outside their own step.
 * m_busy marks a check or install in progress, m_inCycle lets the delegate hear the end of a cycle
 * once, and m_prepared names the release whose verified download is already on disk.
 */
#include "update/SoftwareUpdater.h"

#include "platform/Platform.h"
#include "update/Ed25519.h"
#include "update/UpdateAddress.h"
#include "update/UpdateFeed.h"

#include <QGuiApplication>
#include <QFile>

using Step = UpdateState::Step;

SoftwareUpdater::SoftwareUpdater(Platform &platform, const QString &settingsFile,
                                 UpdateDelegate &delegate, QString runningVersion, UpdateLimits limits)
    : inImmediateFocus([] { return QGuiApplication::focusWindow() != nullptr; })
    , m_platform(platform)
    , m_settings(settingsFile)
    , m_delegate(delegate)
    , m_runningVersion(std::move(runningVersion))
    , m_network(limits)
{
    connect(&m_download, &UpdateDownload::progress, this, &SoftwareUpdater::noteProgress);
}

SoftwareUpdater::~SoftwareUpdater()
{
    // The timer's callback uses this object, so it must not fire after the object is gone.
    m_nextCheck.cancel();
}

bool SoftwareUpdater::automaticallyChecks() const
{
    return m_settings.automaticallyChecks();
}

void SoftwareUpdater::setAutomaticallyChecks(bool on)
{
    m_settings.setAutomaticallyChecks(on);
    // Switching off cancels the pending check without setting a new one; switching on starts again
    // with the first delay.
    scheduleCheck(firstCheckDelayMs);
}

bool SoftwareUpdater::automaticallyDownloads() const
{
    return m_settings.automaticallyDownloads();
}

void SoftwareUpdater::setAutomaticallyDownloads(bool on)
{
    m_settings.setAutomaticallyDownloads(on);
}

std::optional<QDateTime> SoftwareUpdater::lastCheckDate() const
{
    return m_settings.lastCheckDate();
}

void SoftwareUpdater::start()
{
    if (m_started)
        return;
    // Set before scheduleCheck, which sets no timer until the updater has started.
    m_started = true;
    emit canCheckForUpdatesChanged(canCheckForUpdates());
    scheduleCheck(firstCheckDelayMs);
}

void SoftwareUpdater::checkForUpdates()
{
    if (canCheckForUpdates())
        check(CheckOrigin::user);
}

void SoftwareUpdater::scheduleCheck(qint64 ms)
{
    // Cancelling first keeps at most one check pending, however often this is called.
    m_nextCheck.cancel();
    if (m_started && m_settings.automaticallyChecks())
        m_nextCheck = m_platform.clock().callAfter(ms, [this] { scheduledCheckDue(); });
}

void SoftwareUpdater::scheduledCheckDue()
{
    // The next check is set up first, so the series goes on even when this one is passed over.
    scheduleCheck(checkIntervalMs);
    // The user is already dealing with an update, or a check of theirs is under way.
    if (!m_busy && m_state.step == Step::idle)
        check(CheckOrigin::scheduled);
}

QCoro::Task<> SoftwareUpdater::check(CheckOrigin origin)
{
    // Ends a cycle that is still open, such as one whose update was left to the delegate's gentle
    // reminder, before a new one begins.
    finishCycle();
    m_inCycle = true;
    setBusy(true);
    // A scheduled check stays out of sight, and the state remains as it was until there is an
    // update to show.
    if (origin == CheckOrigin::user)
        setState({.step = Step::checking});

    auto [update, error] = co_await lookUp();
    if (origin == CheckOrigin::scheduled && update) {
        // Skipping a version silences scheduled checks only; a user who asks is still offered it.
        // A background download finishes before the update is presented, so that the install can
        // use the file.
        if (update->version == m_settings.skippedVersion())
            update.reset();
        else if (m_settings.automaticallyDownloads())
            co_await prepare(*update);
    }
    // An update goes to present whatever the origin. An error or the lack of an update is told
    // only to a user who asked; a scheduled check just ends its cycle.
    setBusy(false);
    if (update)
        present(*update, origin);
    else if (origin == CheckOrigin::scheduled)
        finishCycle();
    else if (!error.isEmpty())
        setState({.step = Step::checkFailed, .message = error});
    else
        setState({.step = Step::upToDate});
}

QCoro::Task<SoftwareUpdater::LookUp> SoftwareUpdater::lookUp()
{
    const QUrl feedURL = m_settings.feedURL();
    // Tested before any request is made. In the result, no release and no error together mean up
    // to date.
    if (!isAllowedFeedAddress(feedURL))
        co_return LookUp{std::nullopt,
                         QStringLiteral("The update feed address %1 is not allowed: it must be a file, "
                                        "https or local http address.")
                             .arg(feedURL.toDisplayString())};
    const UpdateNetwork::Fetch fetch = co_await m_network.fetch(feedURL);
    if (!fetch.error.isEmpty())
        co_return LookUp{std::nullopt, QStringLiteral("The update feed could not be reached: %1.").arg(fetch.error)};
    const FeedReading feed = readFeed(fetch.body, feedURL);
    if (!feed.error.isEmpty())
        co_return LookUp{std::nullopt, QStringLiteral("The update feed could not be read: %1.").arg(feed.error)};
    // Reached only once the feed has been read, so a failed check leaves the earlier date in
    // place.
    m_settings.setLastCheckDate(QDateTime::currentDateTimeUtc());
    emit lastCheckDateChanged();
    co_return LookUp{newestUpdate(feed.releases, m_runningVersion, m_platform.programInstaller().systemVersion()),
                     {}};
}

QCoro::Task<> SoftwareUpdater::prepare(Release release)
{
    const std::optional<QByteArray> key = publicKey();
    // Without a valid key the download could not be verified, so none is made. Whole releases are
    // compared: the same version with a new length or signature is downloaded again.
    if (!key || m_prepared == release)
        co_return;
    const UpdateDownload::Result result =
        co_await m_download.run(m_network, release, downloadPath(release), *key);
    // A failed background download is left to the install, which tells the user.
    if (result.outcome == UpdateDownload::Outcome::verified)
        m_prepared = release;
}

void SoftwareUpdater::present(const Release &release, CheckOrigin origin)
{
    // A user's own check is always shown. A scheduled one is held back only when the delegate
    // supports gentle reminders and decides against showing it now; the delegate then learns that
    // shown is false and the state doesn't change.
    const bool shown = origin == CheckOrigin::user || !m_delegate.supportsGentleReminders() ||
        m_delegate.showsScheduledUpdateNow(inImmediateFocus());
    m_delegate.willShowUpdate(release, shown, origin);
    if (shown)
        setState({.step = Step::available, .release = release});
}

void SoftwareUpdater::installUpdate()
{
    if (m_state.step != Step::available)
        return;
    // This must come before install changes the state, since attend reads the release from it.
    // install gets its own copy for the same reason.
    attend();
    install(*m_state.release);
}

QCoro::Task<> SoftwareUpdater::install(Release release)
{
    const std::optional<QByteArray> key = publicKey();
    if (!key) {
        fail(QStringLiteral("The update cannot be verified: the signing key in the update settings "
                            "is not a valid key."));
        co_return;
    }
    setBusy(true);
    const QString path = downloadPath(release);
    // A download already verified in the background is used as it is, and the downloading step is
    // passed over.
    if (m_prepared != release) {
        m_downloadStart = m_platform.clock().now();
        setState({.step = Step::downloading, .release = release, .total = release.length});
        const UpdateDownload::Result result = co_await m_download.run(m_network, release, path, *key);
        switch (result.outcome) {
        case UpdateDownload::Outcome::verified:
            break;
        // A cancel is no error: the state goes back to idle and the cycle ends. The failures below
        // leave the cycle open until the message is dismissed or a new check begins.
        case UpdateDownload::Outcome::cancelled:
            setBusy(false);
            setState({});
            finishCycle();
            co_return;
        case UpdateDownload::Outcome::refused:
            setBusy(false);
            fail(QStringLiteral("The update was refused and deleted: %1.").arg(result.reason));
            co_return;
        case UpdateDownload::Outcome::failed:
            setBusy(false);
            fail(QStringLiteral("The update could not be downloaded: %1.").arg(result.reason));
            co_return;
        }
    }
    // From here the file is either deleted or left to the user, so a later try must not count on
    // it.
    m_prepared.reset();

    const Installation installation = m_platform.programInstaller().install(path, release.version);
    setBusy(false);
    switch (installation.outcome) {
    case Installation::Outcome::installed:
        QFile::remove(path);
        setState({.step = Step::installed, .release = release});
        break;
    case Installation::Outcome::notWritable:
        // The user may put it in place by hand.
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
        // In this step message carries the file's path, not an error text.
        setState({.step = Step::savedElsewhere, .release = release, .message = path});
        break;
    case Installation::Outcome::failed:
        QFile::remove(path);
        fail(QStringLiteral("The update could not be installed: %1.").arg(installation.error));
        break;
    }
}

void SoftwareUpdater::remindLater()
{
    if (m_state.step != Step::available)
        return;
    attend();
    setState({});
    finishCycle();
}

void SoftwareUpdater::skipThisVersion()
{
    if (m_state.step != Step::available)
        return;
    m_settings.setSkippedVersion(m_state.release->version);
    // An earlier release that was prepared keeps its file; only the one being skipped loses it.
    if (m_prepared == m_state.release) {
        QFile::remove(downloadPath(*m_prepared));
        m_prepared.reset();
    }
    // This comes last because it needs the available step and its release, and it clears both.
    remindLater();
}

void SoftwareUpdater::cancelDownload()
{
    // This only asks for the stop; install then resumes with the cancelled outcome and resets the
    // state.
    if (m_state.step == Step::downloading)
        m_download.cancel();
}

void SoftwareUpdater::relaunch()
{
    if (m_state.step != Step::installed)
        return;
    const ProcessStart start = m_platform.programInstaller().relaunch();
    // If the new process doesn't start, this one keeps running and shows why.
    if (!start.started) {
        fail(QStringLiteral("Tovali could not be relaunched: %1.").arg(start.error));
        return;
    }
    // The cycle ends before the quit, so the delegate still hears of it.
    setState({});
    finishCycle();
    QCoreApplication::quit();
}

void SoftwareUpdater::dismiss()
{
    switch (m_state.step) {
    case Step::available:
        remindLater();
        break;
    case Step::downloading:
        cancelDownload();
        break;
    case Step::checking:
        // The check goes on; its outcome is shown when it comes.
        setState({});
        break;
    default:
        setState({});
        finishCycle();
        break;
    }
}

void SoftwareUpdater::attend()
{
    // Needs a release in the state, so callers check for the available step first.
    m_delegate.didAttendToUpdate(*m_state.release);
}

void SoftwareUpdater::finishCycle()
{
    // The flag is cleared before the delegate is called, so a repeated call, even from within the
    // delegate, does nothing.
    if (std::exchange(m_inCycle, false))
        m_delegate.willFinishUpdateCycle();
}

void SoftwareUpdater::fail(const QString &message)
{
    setState({.step = Step::failed, .message = message});
}

void SoftwareUpdater::setState(UpdateState state)
{
    m_state = std::move(state);
    emit stateChanged();
}

void SoftwareUpdater::setBusy(bool busy)
{
    // Comparing before and after means that listeners hear only of real changes.
    const bool could = canCheckForUpdates();
    m_busy = busy;
    if (canCheckForUpdates() != could)
        emit canCheckForUpdatesChanged(canCheckForUpdates());
}

void SoftwareUpdater::noteProgress(qint64 received, qint64 total)
{
    // Background downloads made by prepare report here too and must not alter the step on show.
    if (m_state.step != Step::downloading)
        return;
    UpdateState state = m_state;
    state.received = received;
    state.total = total;
    const qint64 elapsed = m_platform.clock().now() - m_downloadStart;
    // This is the average since the start, not the current speed: 3000000 bytes after 2000 ms give
    // 1500000 a second. The test avoids a division by zero in the first millisecond.
    state.bytesPerSecond = elapsed > 0 ? double(received) * 1000 / double(elapsed) : 0;
    setState(std::move(state));
}

std::optional<QByteArray> SoftwareUpdater::publicKey() const
{
    return Ed25519::publicKeyFromBase64(m_settings.publicKey());
}

QString SoftwareUpdater::downloadPath(const Release &release) const
{
    // The path depends only on the version, so prepare, install and skipThisVersion each arrive at
    // the same file.
    return m_platform.folders().applicationSupport() + QStringLiteral("/Tovali/Updates/Tovali-") +
        release.version;
}
