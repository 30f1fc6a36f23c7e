/*
 * Streams a release into a temporary file, counts the bytes against the announced length, checks
 * the signature over the finished file and renames it into place. Data reaches the file through a
 * callback while the coroutine waits for the reply, and the flags that callback sets decide the
 * outcome afterwards. cancel() reaches run() only through m_cancelled and m_reply, so one object
 * serves one download at a time.
 */
#include "update/UpdateDownload.h"

#include "update/Ed25519.h"
#include "update/UpdateAddress.h"
#include "update/UpdateNetwork.h"

#include <QCoro/QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool isSignedBy(QFile &file, const QByteArray &signature, const QByteArray &publicKey)
{
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Mapping an empty file yields null, which counts as not signed.
    const uchar *data = file.map(0, file.size());
    return data && Ed25519::verify(QByteArrayView(data, file.size()), signature, publicKey);
}

} // namespace

// The arguments are taken by value because the coroutine still uses them after its wait, when the
// caller's own may be gone.
QCoro::Task<UpdateDownload::Result> UpdateDownload::run(UpdateNetwork &network, Release release,
                                                        QString path, QByteArray publicKey)
{
    m_cancelled = false;
    // Nothing is opened for an address no feed may give: a file could be a pipe that never answers.
    if (!isAllowedDownloadAddress(release.url))
        co_return Result{Outcome::failed, QStringLiteral("its address %1 is not an https or local http address")
                                              .arg(release.url.toDisplayString())};
    QFile file(path + QStringLiteral(".download"));
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) ||
        !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        co_return Result{Outcome::failed,
                         QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString())};

    const UpdateNetwork::Reply reply = network.get(release.url);
    m_reply = reply.get();
    qint64 received = 0;
    bool tooLong = false;
    bool written = true;
    // Written as it arrives; a download longer than announced is stopped at once.
    const auto take = [&] {
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        // With a length of 100 and chunks of 60 and 50, the second makes 110: tooLong is set, the
        // chunk is not written, and written turns false as well.
        tooLong = received > release.length;
        written = written && !tooLong && file.write(chunk) == chunk.size();
        if (!written)
            reply->abort();
        else if (!chunk.isEmpty())
            emit progress(received, release.length);
    };
    const auto connection = connect(reply.get(), &QNetworkReply::readyRead, this, take);
    co_await reply.get();
    disconnect(connection);
    // Picks up bytes still buffered when the reply finished; after an abort there is nothing worth
    // keeping.
    if (!m_cancelled && !tooLong && written)
        take();
    m_reply = nullptr;
    file.close();

    // The order matters: a download that is too long also has written false, and each abort leaves
    // a cancellation error that errorOf() would report as a server that stopped answering.
    Result result{Outcome::verified, {}};
    if (m_cancelled)
        result = {Outcome::cancelled, {}};
    else if (tooLong)
        result = {Outcome::refused, QStringLiteral("it is longer than the %1 bytes the feed gives").arg(release.length)};
    else if (!written)
        result = {Outcome::failed, QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString())};
    else if (const QString error = UpdateNetwork::errorOf(*reply); !error.isEmpty())
        result = {Outcome::failed, error};
    else if (received != release.length)
        result = {Outcome::refused, QStringLiteral("it is %1 bytes long, not the %2 bytes the feed gives")
                                        .arg(received)
                                        .arg(release.length)};
    else if (!isSignedBy(file, release.signature, publicKey))
        result = {Outcome::refused, QStringLiteral("its signature does not match")};
    // isSignedBy() leaves the file open for reading.
    file.close();

    if (result.outcome != Outcome::verified) {
        file.remove();
    } else {
        // QFile::rename() does not replace an existing file, so an earlier download has to go
        // first.
        QFile::remove(path);
        if (!file.rename(path)) {
            file.remove();
            result = {Outcome::failed, QStringLiteral("cannot keep it at %1").arg(path)};
        }
    }
    co_return result;
}

void UpdateDownload::cancel()
{
    // Set before the abort, which can finish the reply and let run() read the flag at once.
    m_cancelled = true;
    if (m_reply)
        m_reply->abort();
}
