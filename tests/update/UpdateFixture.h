#pragma once

#include "support/LocalHttpServer.h"
#include "update/UpdateFeed.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>

#include <sodium.h>

// A key pair made for the test, and releases signed with it and served from a feed on
// 127.0.0.1.
class UpdateFeedFixture {
public:
    UpdateFeedFixture()
    {
        if (sodium_init() < 0)
            qFatal("libsodium cannot be initialised");
        m_publicKey.resize(crypto_sign_PUBLICKEYBYTES);
        m_secretKey.resize(crypto_sign_SECRETKEYBYTES);
        crypto_sign_keypair(bytes(m_publicKey), bytes(m_secretKey));
    }

    LocalHttpServer server;

    QString publicKey() const { return QString::fromLatin1(m_publicKey.toBase64()); }
    QUrl feedURL() const { return server.url(QStringLiteral("/feed.json")); }

    // The signature of executable under the test's key.
    QByteArray sign(const QByteArray &executable)
    {
        QByteArray signature(crypto_sign_BYTES, 0);
        crypto_sign_detached(bytes(signature), nullptr, bytes(executable), quint64(executable.size()),
                             bytes(m_secretKey));
        return signature;
    }

    // A release of executable, signed and served at /Tovali-<version>.
    Release release(const QString &version, const QByteArray &executable)
    {
        const QString path = QStringLiteral("/Tovali-") + version;
        server.serve(path, executable);
        Release release;
        release.version = version;
        release.build = 7;
        release.notes = QStringLiteral("Faster restores.");
        release.url = server.url(path);
        release.length = executable.size();
        release.signature = sign(executable);
        return release;
    }

    // Serves the feed listing releases.
    void publish(const QList<Release> &releases)
    {
        server.serve(QStringLiteral("/feed.json"), feedOf(releases));
    }

    static QByteArray feedOf(const QList<Release> &releases)
    {
        QJsonArray entries;
        for (const Release &release : releases)
            entries.append(feedEntry(release));
        return QJsonDocument(QJsonObject{{u"releases"_qs, entries}}).toJson();
    }

    // An update settings file that reads this fixture's feed and trusts its key.
    void writeSettings(const QString &file) const
    {
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(QStringLiteral("feedURL"), feedURL().toString());
        settings.setValue(QStringLiteral("publicKey"), publicKey());
    }

private:
    static unsigned char *bytes(QByteArray &data) { return reinterpret_cast<unsigned char *>(data.data()); }
    static const unsigned char *bytes(const QByteArray &data)
    {
        return reinterpret_cast<const unsigned char *>(data.constData());
    }

    QByteArray m_publicKey;
    QByteArray m_secretKey;
};
