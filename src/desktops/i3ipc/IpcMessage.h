#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The framing of i3's IPC, which sway speaks too: "i3-ipc", the payload's length and the
// message type (both 32 bits in the machine's byte order), then a JSON payload.
namespace IpcMessage {

// Message and reply types.
enum Type : quint32 { runCommand = 0, getWorkspaces = 1, subscribe = 2, getTree = 4, getVersion = 7 };
// Events carry the high bit on top of their own number.
constexpr quint32 eventBit = 0x80000000u;
enum Event : quint32 { workspaceEvent = 0, windowEvent = 3, shutdownEvent = 6 };

constexpr qsizetype headerSize = 14;
// The tree of a crowded session is a few megabytes; a longer message means the peer is not
// the window manager, or is broken.
constexpr quint32 maxPayload = 16u * 1024 * 1024;

QByteArray encode(quint32 type, const QByteArray &payload = {});

struct Packet {
    quint32 type = 0;
    QByteArray payload;

    bool isEvent() const { return type & eventBit; }
    quint32 event() const { return type & ~eventBit; }
};

// Takes whole messages off the front of a byte stream. A stream with a bad header stays
// broken: what follows it cannot be framed again.
class Reader {
public:
    void append(const QByteArray &bytes);
    // The next whole message; none while it is still incomplete, or after an error.
    std::optional<Packet> next();
    // Why the stream cannot be read; empty while it can.
    QString error() const { return m_error; }

private:
    QByteArray m_buffer;
    QString m_error;
};

} // namespace IpcMessage
