/*
 * Packs a process id and an element id into a fixed 20-byte token and reads them back, both
 * functions using the same byte offsets.
 */
#include "platform/mac/AXTypes.h"

#include <QtEndian>

namespace {
constexpr quint32 tokenMarker = 0x636F636F;
constexpr int tokenSize = 20;
} // namespace

QByteArray remoteElementToken(qint32 pid, quint64 elementID)
{
    QByteArray token(tokenSize, '\0');
    auto *bytes = reinterpret_cast<uchar *>(token.data());
    qToLittleEndian<qint32>(pid, bytes);
    qToLittleEndian<quint32>(0, bytes + 4);
    qToLittleEndian<quint32>(tokenMarker, bytes + 8);
    // Offset 12 is no multiple of 8; the endian helpers accept unaligned addresses.
    qToLittleEndian<quint64>(elementID, bytes + 12);
    return token;
}

std::optional<RemoteElementID> parseRemoteElementToken(const QByteArray &token)
{
    // The size comes first because the reads below reach byte 19 unchecked.
    if (token.size() != tokenSize)
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const uchar *>(token.constData());
    if (qFromLittleEndian<quint32>(bytes + 8) != tokenMarker)
        return std::nullopt;
    return RemoteElementID{qFromLittleEndian<qint32>(bytes), qFromLittleEndian<quint64>(bytes + 12)};
}
