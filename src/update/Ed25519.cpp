/*
 * Wraps libsodium's Ed25519 functions for byte arrays. Whatever calls the library runs initialize
 * first; publicKeyFromBase64 only decodes and checks the size. Output arrays get their full size
 * beforehand, because the library writes through bare pointers.
 */
#include "update/Ed25519.h"

#include <sodium.h>

namespace Ed25519 {

namespace {

// Safe to call again and from any thread.
void initialize()
{
    // A repeated call returns 1, so only a negative result stops the program.
    if (sodium_init() < 0)
        qFatal("libsodium cannot be initialised");
}

const unsigned char *bytes(QByteArrayView data)
{
    return reinterpret_cast<const unsigned char *>(data.data());
}

// data() on a non-const array detaches it, so the library's writes don't reach other copies that
// share the bytes.
unsigned char *bytes(QByteArray &data)
{
    return reinterpret_cast<unsigned char *>(data.data());
}

} // namespace

KeyPair generateKeyPair()
{
    initialize();
    KeyPair pair{QByteArray(crypto_sign_PUBLICKEYBYTES, 0), QByteArray(crypto_sign_SECRETKEYBYTES, 0)};
    crypto_sign_keypair(bytes(pair.publicKey), bytes(pair.secretKey));
    return pair;
}

QByteArray sign(QByteArrayView message, const QByteArray &secretKey)
{
    initialize();
    // A precondition for callers: the library reads 64 bytes without knowing the array's size.
    Q_ASSERT(secretKey.size() == crypto_sign_SECRETKEYBYTES);
    QByteArray signature(crypto_sign_BYTES, 0);
    crypto_sign_detached(bytes(signature), nullptr, bytes(message), quint64(message.size()),
                         bytes(secretKey));
    return signature;
}

bool verify(QByteArrayView message, const QByteArray &signature, const QByteArray &publicKey)
{
    initialize();
    // A wrong size simply fails to verify, and the library never reads past the end of a short
    // array.
    if (signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    return crypto_sign_verify_detached(bytes(signature), bytes(message), quint64(message.size()),
                                       bytes(publicKey)) == 0;
}

std::optional<QByteArray> publicKeyFromBase64(const QString &text)
{
    // White space around the key is dropped; a stray character within it gives no key instead of a
    // shortened one.
    const auto decoded =
        QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != crypto_sign_PUBLICKEYBYTES)
        return std::nullopt;
    return decoded.decoded;
}

QByteArray publicKeyOf(const QByteArray &secretKey)
{
    initialize();
    QByteArray publicKey(crypto_sign_PUBLICKEYBYTES, 0);
    // In libsodium the secret key contains the public one, so this copies it out.
    crypto_sign_ed25519_sk_to_pk(bytes(publicKey), bytes(secretKey));
    return publicKey;
}

} // namespace Ed25519
