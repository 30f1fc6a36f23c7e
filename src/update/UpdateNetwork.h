#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

#include <memory>

// What a server may make the updater wait for and hold.
struct UpdateLimits {
    // A transfer that receives nothing for this long has stalled.
    int stallMs = 30000;
    // A feed that has not arrived whole by then is given up, however it trickles in.
    int feedDeadlineMs = 60000;
    qint64 feedBytes = 4 * 1024 * 1024;
};

// Requests for the feed and the downloads. A transfer that stalls fails, and a redirect is
// followed only to an allowed download address.
class UpdateNetwork {
public:
    explicit UpdateNetwork(UpdateLimits limits = {});

    struct Fetch {
        QByteArray body;
        // Why it failed; empty on success.
        QString error;
    };

    struct LaterDeleter {
        void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
    };
    using Reply = std::unique_ptr<QNetworkReply, LaterDeleter>;

    // url must be an allowed feed or download address.
    Reply get(const QUrl &url);
    // Why a finished reply failed; empty when it did not.
    static QString errorOf(const QNetworkReply &reply);
    // The feed, within the limits.
    QCoro::Task<Fetch> fetch(QUrl url);

private:
    UpdateLimits m_limits;
    QNetworkAccessManager m_manager;
};
