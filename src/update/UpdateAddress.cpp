/*
 * Judges an address by its scheme and host text alone, without a name lookup.
 */
#include "update/UpdateAddress.h"

#include <QHostAddress>

bool isAllowedFeedAddress(const QUrl &url)
{
    return isAllowedDownloadAddress(url) || (url.isValid() && url.scheme().toLower() == u"file");
}

bool isAllowedDownloadAddress(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return true;
    if (scheme != u"http")
        return false;
    const QString host = url.host();
    // A host that is not a numeric address parses to a null QHostAddress, which is not loopback.
    return host.compare(u"localhost", Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}
