#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

#include <memory>

// Requests for the feed and the downloads. A transfer that stalls for 30 s fails, and a
// redirect is followed only to an allowed update address.
class UpdateNetwork {
public:
    UpdateNetwork();

    struct Fetch {
        QByteArray body;
        // Why it failed; empty on success.
        QString error;
    };

    struct LaterDeleter {
        void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
    };
    using Reply = std::unique_ptr<QNetworkReply, LaterDeleter>;

    // url must be an allowed update address.
    Reply get(const QUrl &url);
    // Why a finished reply failed; empty when it did not.
    static QString errorOf(const QNetworkReply &reply);
    QCoro::Task<Fetch> fetch(QUrl url);

private:
    QNetworkAccessManager m_manager;
};
