/*
 * Turns a text into base64 ciphertext and back. encrypt() pads the UTF-8 bytes, runs them through
 * counterMode() and encodes the result; decrypt() decodes, runs the same transform and strips the
 * padding after checking it. The static functions do this with one shared instance made from the
 * build's settings at first use. Failures leave as DataError, whether they come from the library,
 * the settings or the stored value.
 */
#include "access/Cryptography.h"

#include "access/CipherLibrary.h"
#include "base/DataError.h"

#include <BuildSettings.h>

#include <memory>

namespace {
// The cipher functions, or DataError when libcrypto cannot be had.
const CipherLibrary &cipherLibrary()
{
    const CipherLibrary *library = CipherLibrary::get();
    if (!library)
        throw DataError(QStringLiteral("the cipher library could not be loaded"));
    return *library;
}

struct CipherContextFree {
    // A context exists only once the library is loaded.
    void operator()(EVP_CIPHER_CTX *ctx) const { CipherLibrary::get()->contextFree(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// Decodes a hexadecimal setting and insists on its size. QByteArray::fromHex skips characters that
// are not hexadecimal instead of failing, so a mistyped digit shows up here as a wrong length: 32
// bytes need 64 valid digits.
QByteArray fromHexSetting(const char *hex, int expectedSize)
{
    const QByteArray bytes = QByteArray::fromHex(QByteArray(hex));
    if (bytes.size() != expectedSize)
        throw DataError(QStringLiteral("the cipher setting must be %1 bytes of hexadecimal").arg(expectedSize));
    return bytes;
}

// Overwrites a buffer that held clear text before it is released.
void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        cipherLibrary().cleanse(bytes.data(), std::size_t(bytes.size()));
}
} // namespace

Cryptography::Cryptography(QByteArray key, QByteArray iv)
    : m_key(std::move(key))
    , m_iv(std::move(iv))
{
    // The parameters have been moved from by now, so the checks must read the members.
    if (m_key.size() != keySize)
        throw DataError(QStringLiteral("the AES key must be %1 bytes").arg(keySize));
    if (m_iv.size() != blockSize)
        throw DataError(QStringLiteral("the initial counter block must be %1 bytes").arg(blockSize));
}

const QByteArray &Cryptography::key()
{
    static const QByteArray value = fromHexSetting(BuildSettings::aesKeyHex, keySize);
    return value;
}

const QByteArray &Cryptography::iv()
{
    static const QByteArray value = fromHexSetting(BuildSettings::aesIvHex, blockSize);
    return value;
}

const Cryptography &Cryptography::encrypter()
{
    // If a setting is refused the exception leaves this static unset, and the next call tries
    // again and throws again.
    static const Cryptography value(key(), iv());
    return value;
}

QString Cryptography::encryptAES(const QString &text)
{
    return encrypter().encrypt(text);
}

QString Cryptography::decryptAES(const QString &stored)
{
    return encrypter().decrypt(stored);
}

QByteArray Cryptography::counterMode(const QByteArray &data) const
{
    const CipherLibrary &cipher = cipherLibrary();
    CipherContext ctx(cipher.contextNew());
    if (!ctx)
        throw DataError(QStringLiteral("the cipher could not be created"));
    const auto *key = reinterpret_cast<const unsigned char *>(m_key.constData());
    const auto *iv = reinterpret_cast<const unsigned char *>(m_iv.constData());
    if (cipher.encryptInit(ctx.get(), cipher.aes256Ctr(), nullptr, key, iv) != 1)
        throw DataError(QStringLiteral("the cipher could not be initialised"));

    // EVP_EncryptUpdate is given room for one block beyond the input, the margin OpenSSL asks for
    // with ciphers in general. Counter mode itself adds nothing: 16 bytes in give 16 out and a
    // tail of 0.
    QByteArray out(data.size() + blockSize, Qt::Uninitialized);
    auto *outBytes = reinterpret_cast<unsigned char *>(out.data());
    int written = 0;
    if (cipher.encryptUpdate(ctx.get(), outBytes, &written, reinterpret_cast<const unsigned char *>(data.constData()),
                             int(data.size())) != 1)
        throw DataError(QStringLiteral("the cipher failed"));
    int tail = 0;
    if (cipher.encryptFinal(ctx.get(), outBytes + written, &tail) != 1)
        throw DataError(QStringLiteral("the cipher failed"));
    out.truncate(written + tail);
    return out;
}

QString Cryptography::encrypt(const QString &text) const
{
    // Worked example: "12345" is 5 bytes, so n is 11 and eleven bytes of value 11 make one block,
    // stored as 24 base64 characters. An empty text still becomes a full block of sixteen 16s, so
    // the ciphertext is never empty.
    QByteArray plain = text.toUtf8();
    // PKCS #7: n bytes of value n, 1 <= n <= 16; a full block is added to an exact multiple.
    const int n = blockSize - int(plain.size() % blockSize);
    plain.append(QByteArray(n, char(n)));
    const QByteArray cipher = counterMode(plain);
    wipe(plain);
    return QString::fromLatin1(cipher.toBase64());
}

QString Cryptography::decrypt(const QString &stored) const
{
    const QByteArray text = stored.toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    // Only the exact text encrypt() produces is accepted: no whitespace, missing or extra padding.
    if (!decoded || decoded.decoded.toBase64() != text)
        throw DataError(QStringLiteral("the stored value is not valid base64"));
    const QByteArray &cipher = decoded.decoded;
    // Padding always leaves at least one whole block. The check for empty also guards plain.back()
    // below.
    if (cipher.isEmpty() || cipher.size() % blockSize != 0)
        throw DataError(QStringLiteral("the stored value's length is not a multiple of %1 bytes").arg(blockSize));

    QByteArray plain = counterMode(cipher);
    // The last byte gives the padding's length. Read as unsigned, so a byte of 0x80 or more
    // becomes a large number and is refused, not a negative one.
    const int n = static_cast<unsigned char>(plain.back());
    bool padded = n >= 1 && n <= blockSize && n <= plain.size();
    // Each of the last n bytes must equal n: a block ending in 3 must end in 3, 3, 3. With n out
    // of range `padded` is already false and no byte is read.
    for (qsizetype i = plain.size() - n; padded && i < plain.size(); ++i)
        padded = static_cast<unsigned char>(plain.at(i)) == n;
    if (!padded) {
        wipe(plain);
        throw DataError(QStringLiteral("the stored value's padding is wrong"));
    }
    const QString result = QString::fromUtf8(plain.constData(), plain.size() - n);
    wipe(plain);
    return result;
}
