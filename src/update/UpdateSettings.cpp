/*
 * Keeps the updater's choices in an INI file, with a getter and, for what changes at run time, a
 * setter for each. Getters read through QSettings on every call and supply the default when a key
 * is absent, so a new file works without being filled first. The feed address can also come from
 * the environment.
 */
#include "update/UpdateSettings.h"

namespace {

// These names are what is stored in users' files; renaming one makes the saved value look unset.
const QString feedURLKey = QStringLiteral("feedURL");
const QString publicKeyKey = QStringLiteral("publicKey");
const QString automaticallyChecksKey = QStringLiteral("automaticallyChecks");
const QString automaticallyDownloadsKey = QStringLiteral("automaticallyDownloads");
const QString lastCheckDateKey = QStringLiteral("lastCheckDate");
const QString skippedVersionKey = QStringLiteral("skippedVersion");

} // namespace

const QUrl UpdateSettings::defaultFeedURL(QStringLiteral("https://updates.tovali.app/feed.json"));
const QString UpdateSettings::defaultPublicKey = QStringLiteral("88mJDW+/6Xw+DA7nOVulxWxdKH5ND5MOYEwTo5OZCRY=");

UpdateSettings::UpdateSettings(const QString &file)
    : m_settings(file, QSettings::IniFormat)
{
}

QString UpdateSettings::userFile()
{
    // This QSettings is built only to learn the path it would use.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tovali"),
                     QStringLiteral("Updates"))
        .fileName();
}

QUrl UpdateSettings::feedURL() const
{
    // Overrides both the file and the default; an empty variable counts as unset.
    const QString chosen = qEnvironmentVariable("TOVALI_UPDATE_FEED");
    if (!chosen.isEmpty())
        return QUrl(chosen);
    return QUrl(m_settings.value(feedURLKey, defaultFeedURL.toString()).toString());
}

QString UpdateSettings::publicKey() const
{
    return m_settings.value(publicKeyKey, defaultPublicKey).toString();
}

bool UpdateSettings::automaticallyChecks() const
{
    return m_settings.value(automaticallyChecksKey, true).toBool();
}

void UpdateSettings::setAutomaticallyChecks(bool on)
{
    m_settings.setValue(automaticallyChecksKey, on);
}

bool UpdateSettings::automaticallyDownloads() const
{
    // Off until the user turns it on, unlike the checks.
    return m_settings.value(automaticallyDownloadsKey, false).toBool();
}

void UpdateSettings::setAutomaticallyDownloads(bool on)
{
    m_settings.setValue(automaticallyDownloadsKey, on);
}

std::optional<QDateTime> UpdateSettings::lastCheckDate() const
{
    const QDateTime date = m_settings.value(lastCheckDateKey).toDateTime();
    // A missing or unreadable date converts to an invalid one and is reported as none.
    return date.isValid() ? std::optional(date) : std::nullopt;
}

void UpdateSettings::setLastCheckDate(const QDateTime &date)
{
    m_settings.setValue(lastCheckDateKey, date);
}

QString UpdateSettings::skippedVersion() const
{
    // Empty when no version has been skipped.
    return m_settings.value(skippedVersionKey).toString();
}

void UpdateSettings::setSkippedVersion(const QString &version)
{
    m_settings.setValue(skippedVersionKey, version);
}
