#pragma once

#include <QDateTime>
#include <QSettings>
#include <QUrl>

#include <optional>

// The update framework's own settings, kept apart from the layout file.
class UpdateSettings {
public:
    // An INI file; userFile() is the user's own.
    explicit UpdateSettings(const QString &file);
    static QString userFile();

    static const QUrl defaultFeedURL;
    static const QString defaultPublicKey;

    // TOVALI_UPDATE_FEED, else the "feedURL" setting, else the built-in address.
    QUrl feedURL() const;
    // The base64 Ed25519 key that downloads must be signed with: the "publicKey" setting,
    // else the built-in key.
    QString publicKey() const;

    bool automaticallyChecks() const;
    void setAutomaticallyChecks(bool on);
    bool automaticallyDownloads() const;
    void setAutomaticallyDownloads(bool on);
    std::optional<QDateTime> lastCheckDate() const;
    void setLastCheckDate(const QDateTime &date);
    // The version the user chose to skip; scheduled checks do not offer it again.
    QString skippedVersion() const;
    void setSkippedVersion(const QString &version);

private:
    mutable QSettings m_settings;
};
