#include "update/UpdateNetwork.h"

#include "update/UpdateAddress.h"

#include <QCoro/QCoroNetworkReply>

namespace {

constexpr int stallTimeoutMs = 30000;
constexpr char refusedRedirect[] = "refusedRedirect";

} // namespace

UpdateNetwork::UpdateNetwork()
{
    // Real transfers take real time, so this one wait is the network's own, not the Clock's.
    m_manager.setTransferTimeout(stallTimeoutMs);
    m_manager.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

UpdateNetwork::Reply UpdateNetwork::get(const QUrl &url)
{
    Q_ASSERT(isAllowedUpdateAddress(url));
    QNetworkReply *reply = m_manager.get(QNetworkRequest(url));
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl &target) {
        if (isAllowedUpdateAddress(target)) {
            emit reply->redirectAllowed();
        } else {
            reply->setProperty(refusedRedirect, target);
            reply->abort();
        }
    });
    return Reply(reply);
}

QString UpdateNetwork::errorOf(const QNetworkReply &reply)
{
    const QUrl refused = reply.property(refusedRedirect).toUrl();
    if (!refused.isEmpty())
        return QStringLiteral("it was sent on to %1, which is not an allowed update address")
            .arg(refused.toDisplayString());
    return reply.error() == QNetworkReply::NoError ? QString() : reply.errorString();
}

QCoro::Task<UpdateNetwork::Fetch> UpdateNetwork::fetch(QUrl url)
{
    const Reply reply = get(url);
    co_await reply.get();
    if (const QString error = errorOf(*reply); !error.isEmpty())
        co_return Fetch{{}, error};
    co_return Fetch{reply->readAll(), {}};
}
