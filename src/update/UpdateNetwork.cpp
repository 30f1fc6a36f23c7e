/*
 * Makes the requests for feeds and downloads, decides on each redirect, and puts failures into
 * words. get() hooks the redirect check to the reply and notes its findings as properties on that
 * reply, where errorOf() looks for them once the transfer is over. fetch() builds on both and adds
 * a size limit and an overall deadline, collecting the body in memory. A caller of get() waits for
 * the reply itself and then asks errorOf().
 */
#include "update/UpdateNetwork.h"

#include "update/UpdateAddress.h"

#include <QCoro/QCoroNetworkReply>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>

namespace {

// Why a redirect was not followed.
constexpr char refusal[] = "refusal";
// How many redirects the reply has met; unset reads as 0.
constexpr char redirects[] = "redirects";
constexpr int maxRedirects = 10;

QString redirectLoop()
{
    return QStringLiteral("it was sent on too many times (a redirect loop)");
}

} // namespace

UpdateNetwork::UpdateNetwork(UpdateLimits limits)
    : m_limits(limits)
{
    // Real transfers take real time, so these waits are the network's own, not the Clock's.
    m_manager.setTransferTimeout(m_limits.stallMs);
    // Under this policy a reply waits at each redirect until redirectAllowed() is emitted, which
    // gives get() its chance to refuse.
    m_manager.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

UpdateNetwork::Reply UpdateNetwork::get(const QUrl &url)
{
    Q_ASSERT(isAllowedFeedAddress(url));
    QNetworkReply *reply = m_manager.get(QNetworkRequest(url));
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl &target) {
        const auto refuse = [reply](const QString &why) {
            // Stored before the abort, which can finish the reply and have its error read at once.
            reply->setProperty(refusal, why);
            reply->abort();
        };
        const int count = reply->property(redirects).toInt() + 1;
        reply->setProperty(redirects, count);
        // Ten redirects are followed; the eleventh is refused.
        if (count > maxRedirects)
            refuse(redirectLoop());
        else if (!isAllowedDownloadAddress(target))
            refuse(QStringLiteral("it was sent on to %1, which is not an allowed update address")
                       .arg(target.toDisplayString()));
        else
            emit reply->redirectAllowed();
    });
    return Reply(reply);
}

QString UpdateNetwork::errorOf(const QNetworkReply &reply)
{
    // Asked first, because a refused redirect was also aborted and would otherwise be reported as
    // a server that stopped answering.
    if (const QString why = reply.property(refusal).toString(); !why.isEmpty())
        return why;
    switch (reply.error()) {
    case QNetworkReply::NoError: {
        // Qt may end a chain of redirects without an error, on an answer that is not the file.
        const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // A reply for a file has no HTTP status, and without an error it is a success.
        if (!status.isValid() || (status.toInt() >= 200 && status.toInt() < 300))
            return {};
        if (reply.property(redirects).toInt() > 0)
            return redirectLoop();
        return QStringLiteral("the server answered with HTTP status %1").arg(status.toInt());
    }
    // What is left of a transfer given up after the stall timeout.
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        return QStringLiteral("the server stopped answering");
    default:
        return reply.errorString();
    }
}

QCoro::Task<UpdateNetwork::Fetch> UpdateNetwork::fetch(QUrl url)
{
    // Reading a pipe or a device would wait for ever.
    if (const QFileInfo file(url.toLocalFile()); url.isLocalFile() && file.exists() && !file.isFile())
        co_return Fetch{{}, QStringLiteral("it is not a plain file")};
    const Reply reply = get(url);
    QByteArray body;
    bool tooLarge = false;
    const auto take = [&] {
        // Asks for at most one byte over the limit. With a limit of 10 and 8 bytes held it asks
        // for 3: a total of 10 passes, while 11 proves the feed too large without holding more of
        // it.
        body += reply->read(m_limits.feedBytes + 1 - body.size());
        tooLarge = body.size() > m_limits.feedBytes;
        if (tooLarge)
            reply->abort();
    };
    const auto connection = QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), take);
    bool late = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    // The stall timeout starts again whenever data arrives, so only this timer ends a feed that
    // keeps trickling.
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), [&] {
        late = true;
        reply->abort();
    });
    deadline.start(m_limits.feedDeadlineMs);
    co_await reply.get();
    deadline.stop();
    QObject::disconnect(connection);
    // Collects what was still buffered at the end, which may itself push the body over the limit.
    if (!tooLarge && !late)
        take();

    const QLocale locale;
    // Both limits end in an abort, so they are reported before errorOf() can take it for a stalled
    // server.
    if (tooLarge)
        co_return Fetch{{}, QStringLiteral("it is larger than %1")
                                .arg(locale.formattedDataSize(m_limits.feedBytes, 0,
                                                              QLocale::DataSizeTraditionalFormat))};
    if (late)
        co_return Fetch{{}, QStringLiteral("it did not arrive whole within %1 seconds")
                                .arg(locale.toString(m_limits.feedDeadlineMs / 1000.0))};
    if (const QString error = errorOf(*reply); !error.isEmpty())
        co_return Fetch{{}, error};
    co_return Fetch{body, {}};
}
