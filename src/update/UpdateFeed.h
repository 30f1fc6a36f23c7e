#pragma once

#include "update/Release.h"

#include <QJsonObject>
#include <QList>

#include <optional>

// The update feed, a JSON document:
// {"releases": [{"version", "build", "notes", "minimumSystemVersion", "url", "length",
//                "signature"}, ...]}
// A relative "url" is taken relative to the feed's own address.
struct FeedReading {
    QList<Release> releases;
    // Why the feed could not be read; empty when it could.
    QString error;
};

FeedReading readFeed(const QByteArray &json, const QUrl &feedURL);
// One release as the feed lists it.
QJsonObject feedEntry(const Release &release);

// The newest release newer than runningVersion that runs on systemVersion.
std::optional<Release> newestUpdate(const QList<Release> &releases, const QString &runningVersion,
                                    const QString &systemVersion);
