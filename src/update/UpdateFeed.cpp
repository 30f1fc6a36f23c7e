/*
 * Turns the feed's JSON into releases, writes a release back as JSON, and picks the one to offer.
 * readFeed() hands each entry to readRelease(), which stops at the first fault and returns its
 * description; an empty text means the entry passed. One faulty entry fails the whole feed, so a
 * reading without an error holds only entries that met every check. newestUpdate() then works on
 * that list alone and keeps no state.
 */
#include "update/UpdateFeed.h"

#include "update/UpdateAddress.h"
#include "update/VersionCompare.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>

namespace {

// The size in bytes of an Ed25519 signature.
constexpr qsizetype signatureLength = 64;

// Versions also name the downloaded file, so they hold no path characters.
bool isPlainVersion(const QString &version)
{
    // The leading digit also rules out names such as “..” or “-x”.
    static const QRegularExpression plain(QStringLiteral("^[0-9][0-9A-Za-z.+-]{0,63}$"));
    return plain.match(version).hasMatch();
}

// A whole number held in a JSON number, or none.
std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    // A missing key gives an undefined value, which is not a number either and ends here.
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // 12.0 passes and 12.5 fails the floor test. The bound is 2^53, up to which a double holds
    // every whole number exactly; it also keeps the conversion to qint64 in range, so 1e300 is
    // turned away.
    if (number != std::floor(number) || std::abs(number) > 9007199254740992.0)
        return std::nullopt;
    return qint64(number);
}

// Reads one entry into release, or says what is wrong with it.
QString readRelease(const QJsonValue &value, const QUrl &feedURL, Release &release)
{
    if (!value.isObject())
        return QStringLiteral("it is not an object");
    const QJsonObject entry = value.toObject();
    // These are required: a missing key is not a string and gets the same message as one of the
    // wrong type.
    for (const char *key : {"version", "url", "signature"})
        if (!entry.value(QLatin1String(key)).isString())
            return QStringLiteral("“%1” must be a text").arg(QLatin1String(key));
    // These may be absent, but a key that is present must hold a string, so null is refused.
    for (const char *key : {"notes", "minimumSystemVersion"})
        if (entry.contains(QLatin1String(key)) && !entry.value(QLatin1String(key)).isString())
            return QStringLiteral("“%1” must be a text").arg(QLatin1String(key));

    release.version = entry.value(u"version").toString();
    if (!isPlainVersion(release.version))
        return QStringLiteral("“version” must start with a digit and hold only letters, digits, "
                              "“.”, “+” and “-”");
    const std::optional<qint64> build = wholeNumber(entry.value(u"build"));
    if (!build || *build < 0)
        return QStringLiteral("“build” must be a whole number");
    release.build = *build;
    const std::optional<qint64> length = wholeNumber(entry.value(u"length"));
    if (!length || *length <= 0)
        return QStringLiteral("“length” must be a positive whole number");
    release.length = *length;
    release.notes = entry.value(u"notes").toString();
    release.minimumSystemVersion = entry.value(u"minimumSystemVersion").toString();

    // A feed at /a/feed.json turns “app.zip” into /a/app.zip. The check has to follow, since a
    // relative address has no scheme until it is resolved; under a feed read from a file it
    // becomes a file address and is refused.
    release.url = feedURL.resolved(QUrl(entry.value(u"url").toString(), QUrl::StrictMode));
    if (!isAllowedDownloadAddress(release.url))
        return QStringLiteral("its download address is not an https or local http address");
    // Without the abort option the decoder would skip stray characters and accept a damaged text.
    // 64 bytes make 88 base64 characters.
    const auto decoded = QByteArray::fromBase64Encoding(entry.value(u"signature").toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != signatureLength)
        return QStringLiteral("“signature” must be 64 bytes in base64");
    release.signature = decoded.decoded;
    return {};
}

} // namespace

FeedReading readFeed(const QByteArray &json, const QUrl &feedURL)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return {{}, QStringLiteral("it is not JSON (%1 at offset %2)")
                        .arg(parseError.errorString())
                        .arg(parseError.offset)};
    // A document whose top level is not an object yields an empty object here, and so the same
    // message.
    if (!document.object().value(u"releases").isArray())
        return {{}, QStringLiteral("it has no “releases” list")};
    FeedReading reading;
    const QJsonArray entries = document.object().value(u"releases").toArray();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        Release release;
        // Entries are counted from 1 in the message. The releases read so far are dropped with the
        // error.
        if (const QString error = readRelease(entries[i], feedURL, release); !error.isEmpty())
            return {{}, QStringLiteral("release %1: %2").arg(i + 1).arg(error)};
        reading.releases.append(release);
    }
    // An empty “releases” list is no error; it simply offers nothing.
    return reading;
}

QJsonObject feedEntry(const Release &release)
{
    QJsonObject entry{{u"version"_qs, release.version},
                      {u"build"_qs, release.build},
                      {u"url"_qs, release.url.toString()},
                      {u"length"_qs, release.length},
                      {u"signature"_qs, QString::fromLatin1(release.signature.toBase64())}};
    // Optional texts are left out when empty, and readRelease() reads an absent key back as an
    // empty text.
    if (!release.notes.isEmpty())
        entry.insert(u"notes"_qs, release.notes);
    if (!release.minimumSystemVersion.isEmpty())
        entry.insert(u"minimumSystemVersion"_qs, release.minimumSystemVersion);
    return entry;
}

std::optional<Release> newestUpdate(const QList<Release> &releases, const QString &runningVersion,
                                    const QString &systemVersion)
{
    std::optional<Release> newest;
    for (const Release &release : releases) {
        // Only a strictly higher version counts. Running 1.2 with 1.1, 1.2, 1.4 and 1.3 listed,
        // the first two are passed over, 1.4 is taken and 1.3 does not replace it.
        if (compareVersions(release.version, runningVersion) <= 0 ||
            compareVersions(release.minimumSystemVersion, systemVersion) > 0)
            continue;
        // Of two equal versions the first listed stays; the build number plays no part.
        if (!newest || compareVersions(release.version, newest->version) > 0)
            newest = release;
    }
    return newest;
}
