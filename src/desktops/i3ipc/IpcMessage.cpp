/*
 * Frames outgoing messages and cuts an incoming byte stream back into packets. The reader collects
 * bytes in whatever pieces they arrive, and next() is called repeatedly until it has no whole
 * message left.
 */
#include "desktops/i3ipc/IpcMessage.h"

#include <cstring>

namespace IpcMessage {

namespace {

constexpr char magic[] = "i3-ipc";
// The array also holds a terminating zero, which must not go on the wire.
constexpr qsizetype magicSize = 6;

quint32 wordAt(const QByteArray &bytes, qsizetype offset)
{
    quint32 word = 0;
    // Copied rather than cast, since the words start at offsets 6 and 10, which need not be
    // aligned for 32-bit reads.
    std::memcpy(&word, bytes.constData() + offset, sizeof word);
    return word;
}

} // namespace

QByteArray encode(quint32 type, const QByteArray &payload)
{
    const quint32 length = quint32(payload.size());
    QByteArray message(magic, magicSize);
    message.append(reinterpret_cast<const char *>(&length), sizeof length);
    message.append(reinterpret_cast<const char *>(&type), sizeof type);
    return message + payload;
}

void Reader::append(const QByteArray &bytes)
{
    if (m_error.isEmpty())
        m_buffer.append(bytes);
}

std::optional<Packet> Reader::next()
{
    if (!m_error.isEmpty() || m_buffer.size() < headerSize)
        return std::nullopt;
    if (!m_buffer.startsWith(QByteArrayView(magic, magicSize))) {
        m_error = QStringLiteral("a message without the \"i3-ipc\" header");
        m_buffer.clear();
        return std::nullopt;
    }
    const quint32 length = wordAt(m_buffer, magicSize);
    // Checked before waiting for the payload, so a wild length cannot make the buffer grow towards
    // it.
    if (length > maxPayload) {
        m_error = QStringLiteral("a message of %1 bytes, more than the %2 a window manager sends")
                      .arg(length)
                      .arg(maxPayload);
        m_buffer.clear();
        return std::nullopt;
    }
    // With a length of 5, nothing is taken until 14 + 5 = 19 bytes are there.
    if (m_buffer.size() < headerSize + qsizetype(length))
        return std::nullopt;
    Packet packet{wordAt(m_buffer, magicSize + 4), m_buffer.mid(headerSize, length)};
    m_buffer.remove(0, headerSize + length);
    return packet;
}

} // namespace IpcMessage
