/*
 * Opens two sockets on the same path and frames what they carry with one reader each. Requests
 * block: request() writes a message, then alternates between parsing and reading until its answer,
 * an error or the deadline. Events arrive through a socket notifier, which feeds readEvents() and
 * from there the event signal. The two sides fail apart: a failed request drops the request
 * socket, which the next request reopens, while a failed event socket is signalled once as broken
 * and not reopened.
 */
#include "desktops/i3ipc/I3Connection.h"

#include <QSocketNotifier>

namespace {

// What Tovali listens to: the active workspace and windows coming, going and moving. The
// window manager announces its own end too.
const QByteArray subscription = R"(["workspace","window","shutdown"])";

} // namespace

I3Connection::I3Connection(QString path, int replyTimeoutMs)
    : m_path(std::move(path))
    , m_replyTimeoutMs(replyTimeoutMs)
{
}

I3Connection::~I3Connection() = default;

I3Connection::Opening I3Connection::open(const QString &socketPath, int replyTimeoutMs)
{
    std::unique_ptr<I3Connection> connection(new I3Connection(socketPath, replyTimeoutMs));
    if (!connection->connectRequests() || !connection->subscribe())
        return {nullptr, connection->error()};
    return {std::move(connection), {}};
}

bool I3Connection::connectRequests()
{
    m_requests = std::make_unique<UnixSocket>();
    // Bytes left over from an earlier connection would be taken for the start of the new one's
    // first packet, so the reader starts empty as well.
    m_requestReader = {};
    if (m_requests->connectTo(m_path))
        return true;
    m_error = QStringLiteral("cannot connect to the window manager's socket %1: %2").arg(m_path, m_requests->error());
    m_requests.reset();
    return false;
}

bool I3Connection::subscribe()
{
    if (!m_events.connectTo(m_path)
        || !m_events.writeAll(IpcMessage::encode(IpcMessage::subscribe, subscription), QDeadlineTimer(m_replyTimeoutMs))) {
        m_error = QStringLiteral("cannot subscribe to the window manager's events on %1: %2")
                      .arg(m_path, m_events.error());
        return false;
    }
    // The answer comes in with the events; a refusal shows as events that never come.
    m_eventsWaiting = new QSocketNotifier(m_events.descriptor(), QSocketNotifier::Read, this);
    connect(m_eventsWaiting, &QSocketNotifier::activated, this, &I3Connection::readEvents);
    return true;
}

void I3Connection::readEvents()
{
    // Complete packets are emitted before the checks for a closed socket or a bad stream, so
    // events that came just ahead of the end are still delivered.
    m_eventReader.append(m_events.readAvailable());
    while (const auto packet = m_eventReader.next()) {
        if (packet->isEvent())
            emit event(packet->event(), packet->payload);
    }
    if (m_events.closed()) {
        // A closed socket stays readable, so the notifier would otherwise fire again on each turn
        // of the event loop.
        m_eventsWaiting->setEnabled(false);
        fail(QStringLiteral("the window manager closed its socket ") + m_path);
    } else if (!m_eventReader.error().isEmpty()) {
        m_eventsWaiting->setEnabled(false);
        fail(QStringLiteral("the window manager's socket %1 sent %2").arg(m_path, m_eventReader.error()));
    }
}

void I3Connection::fail(const QString &why)
{
    if (m_brokenSignalled)
        return;
    m_brokenSignalled = true;
    m_error = why;
    emit broken();
}

std::optional<QByteArray> I3Connection::request(quint32 type, const QByteArray &payload)
{
    if (!m_requests && !connectRequests())
        return std::nullopt;
    // One deadline covers the write and all reads for this request, so skipped packets do not
    // extend the wait. Reconnecting above happens before it starts.
    const QDeadlineTimer deadline(m_replyTimeoutMs);
    // The message is built from the socket's error before the call, since the socket is gone once
    // this returns.
    const auto giveUp = [&](const QString &why) -> std::optional<QByteArray> {
        m_error = why;
        m_requests.reset();
        return std::nullopt;
    };
    if (!m_requests->writeAll(IpcMessage::encode(type, payload), deadline))
        return giveUp(QStringLiteral("cannot write to the window manager's socket %1: %2")
                          .arg(m_path, m_requests->error()));
    for (;;) {
        // Buffered packets are looked at before the error, close and deadline checks, so an answer
        // that arrived with the close or in the last moment still counts.
        while (const auto packet = m_requestReader.next()) {
            if (packet->isEvent())
                continue;
            // An answer carries the type of its request. Another type means the stream is out of
            // step, and the connection is given up rather than searched further.
            if (packet->type != type)
                return giveUp(QStringLiteral("the window manager's socket %1 answered message %2 with %3")
                                  .arg(m_path)
                                  .arg(type)
                                  .arg(packet->type));
            return packet->payload;
        }
        if (!m_requestReader.error().isEmpty())
            return giveUp(QStringLiteral("the window manager's socket %1 sent %2")
                              .arg(m_path, m_requestReader.error()));
        if (m_requests->closed())
            return giveUp(QStringLiteral("the window manager closed its socket ") + m_path);
        if (deadline.hasExpired())
            return giveUp(QStringLiteral("the window manager did not answer within %1 ms on %2")
                              .arg(m_replyTimeoutMs)
                              .arg(m_path));
        m_requestReader.append(m_requests->readSome(deadline));
    }
}
