#pragma once

#include "update/Release.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

class QNetworkReply;
class UpdateNetwork;

// Downloads one release into a file and checks it against the feed: its exact length and
// its signature. Only a download that passes both is kept; anything else is deleted.
class UpdateDownload : public QObject {
    Q_OBJECT
public:
    enum class Outcome { verified, refused, failed, cancelled };
    struct Result {
        Outcome outcome = Outcome::failed;
        // Why it was refused or failed.
        QString reason;
    };

    // Writes to path + ".download" first and renames it to path once verified.
    QCoro::Task<Result> run(UpdateNetwork &network, Release release, QString path, QByteArray publicKey);
    // Ends a running download; it ends as cancelled.
    void cancel();

signals:
    void progress(qint64 received, qint64 total);

private:
    QPointer<QNetworkReply> m_reply;
    bool m_cancelled = false;
};
