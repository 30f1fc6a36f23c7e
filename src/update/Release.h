#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// One release as the update feed lists it. The download is the new version's executable.
struct Release {
    // The version shown to the user and compared ("1.10").
    QString version;
    qint64 build = 0;
    QString notes;
    // The oldest system version it runs on; empty for any.
    QString minimumSystemVersion;
    QUrl url;
    // The download's exact length in bytes.
    qint64 length = 0;
    // The Ed25519 signature of the download, 64 bytes.
    QByteArray signature;

    friend bool operator==(const Release &, const Release &) = default;
};
