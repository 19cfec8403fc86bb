#pragma once

#include <QByteArray>
#include <QString>

// AES-256 in counter mode with PKCS #7 padding, for the remembered access code. The stored
// form is the standard base64 text of the ciphertext alone. The build's key and initial
// counter block are fixed for the run, so the same code always gives the same text.
class Cryptography {
public:
    static constexpr int keySize = 32;
    static constexpr int blockSize = 16;

    // A cipher with an explicit 32-byte key and 16-byte initial counter block. Throws
    // DataError for other sizes.
    Cryptography(QByteArray key, QByteArray iv);

    // The build's settings, decoded once and kept for the run.
    static const QByteArray &key();
    static const QByteArray &iv();
    // The cipher made from key() and iv().
    static const Cryptography &encrypter();

    // The text to store for `text`, with the build's cipher.
    static QString encryptAES(const QString &text);
    // The text stored by encryptAES. Throws DataError for a value that is not canonical
    // base64, whose length is not a multiple of 16 bytes, or whose padding is wrong.
    static QString decryptAES(const QString &stored);

    [[nodiscard]] QString encrypt(const QString &text) const;
    [[nodiscard]] QString decrypt(const QString &stored) const;

    // The counter-mode transform alone (no padding): XOR with the key stream that starts at
    // the initial counter block. Encrypts and decrypts alike.
    [[nodiscard]] QByteArray counterMode(const QByteArray &data) const;

private:
    QByteArray m_key;
    QByteArray m_iv;
};
