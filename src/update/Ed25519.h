#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Ed25519 signatures (libsodium): the public key is 32 bytes, the secret key 64 and a
// signature 64.
namespace Ed25519 {

struct KeyPair {
    QByteArray publicKey;
    QByteArray secretKey;
};

KeyPair generateKeyPair();
QByteArray sign(QByteArrayView message, const QByteArray &secretKey);
bool verify(QByteArrayView message, const QByteArray &signature, const QByteArray &publicKey);
// A key given in base64, or none when it is not a public key.
std::optional<QByteArray> publicKeyFromBase64(const QString &text);
// The public half of a secret key.
QByteArray publicKeyOf(const QByteArray &secretKey);

} // namespace Ed25519
