/*
 * Wraps one SoftwareUpdater and acts as its delegate: calls go down to m_controller, and its
 * signals and delegate callbacks come back as the values this object holds and announces. An
 * installing package, looked up once at construction, keeps start() from starting the controller
 * and makes both automatic settings read as off.
 */
#include "app/Updater.h"

#include "platform/Platform.h"

Updater::Updater(Platform &platform, const QString &settingsFile)
    : m_controller(platform, settingsFile, *this, QStringLiteral(TOVALI_VERSION))
    , m_installingPackage(platform.programFiles().owningPackage())
{
    connect(&m_controller, &SoftwareUpdater::lastCheckDateChanged, this, &Updater::lastUpdateCheckDateChanged);
}

bool Updater::automaticallyChecksForUpdates() const
{
    // The setter still stores the choice when a package is installed; only the reading is forced
    // to false.
    return !m_installingPackage && m_controller.automaticallyChecks();
}

void Updater::setAutomaticallyChecksForUpdates(bool on)
{
    m_controller.setAutomaticallyChecks(on);
    emit automaticallyChecksForUpdatesChanged();
}

bool Updater::automaticallyDownloadsUpdates() const
{
    return !m_installingPackage && m_controller.automaticallyDownloads();
}

void Updater::setAutomaticallyDownloadsUpdates(bool on)
{
    m_controller.setAutomaticallyDownloads(on);
    emit automaticallyDownloadsUpdatesChanged();
}

std::optional<QDateTime> Updater::lastUpdateCheckDate() const
{
    return m_controller.lastCheckDate();
}

void Updater::start()
{
    // The exchange marks the first call even when a package then stops it.
    if (std::exchange(m_started, true) || m_installingPackage)
        return;
    m_controller.start();
    connect(&m_controller, &SoftwareUpdater::canCheckForUpdatesChanged, this, &Updater::setCanCheckForUpdates);
    // The connection reports only later changes, so the value start() left behind is fetched once
    // here.
    setCanCheckForUpdates(m_controller.canCheckForUpdates());
}

void Updater::checkNow()
{
    m_controller.checkForUpdates();
}

void Updater::setCanCheckForUpdates(bool can)
{
    m_canCheckForUpdates = can;
    emit canCheckForUpdatesChanged();
}

void Updater::setPendingVersion(const std::optional<QString> &version)
{
    m_pendingVersion = version;
    emit pendingVersionChanged();
}

bool Updater::supportsGentleReminders()
{
    return true;
}

bool Updater::showsScheduledUpdateNow(bool inImmediateFocus)
{
    return inImmediateFocus;
}

void Updater::willShowUpdate(const Release &release, bool shownByUpdater, CheckOrigin origin)
{
    // Only a scheduled find that the updater leaves unshown becomes pending; it stays so until the
    // user attends to it or the cycle ends.
    if (origin == CheckOrigin::user || shownByUpdater)
        return;
    setPendingVersion(release.version);
}

void Updater::didAttendToUpdate(const Release &)
{
    setPendingVersion(std::nullopt);
}

void Updater::willFinishUpdateCycle()
{
    setPendingVersion(std::nullopt);
}
