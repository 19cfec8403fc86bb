/*
 * Checks text encryption from two sides: raw counter mode against known bytes and an independent
 * ECB computation, and the encryptAES/decryptAES pair that turns a code into Base64 and back. The
 * block tests build Cryptography objects with their own key and counter, while the static
 * functions use the ones supplied by the build. Malformed values are made with storedFor, which
 * skips the padding step but encrypts under the right key, so that a chosen pad byte reaches
 * decryptAES intact. Refusals are expected as DataError.
 */
#include "access/Cryptography.h"
#include "base/DataError.h"

#include <openssl/evp.h>

#include <QTest>

namespace {
// Two digits make one byte, so the 64-digit keys below become 32 bytes. fromHex skips characters
// that are not hex digits without an error, so a typing slip shows up as a shorter array.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}

// One AES-256 block encrypted with ECB, to check the counter blocks independently.
QByteArray aesBlock(const QByteArray &key, const QByteArray &block)
{
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    // EVP may write up to a block more than it reads; 32 bytes leave that room for the 16-byte
    // input.
    QByteArray out(32, '\0');
    int n = 0, tail = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_256_ecb(), nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                       nullptr);
    // With padding on, a full 16-byte input would gain a second block. Off, the update yields n =
    // 16 and the final call adds tail = 0, so the result is cut to exactly one block.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &n,
                      reinterpret_cast<const unsigned char *>(block.constData()), int(block.size()));
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(out.data()) + n, &tail);
    EVP_CIPHER_CTX_free(ctx);
    out.truncate(n + tail);
    return out;
}

// A stored value whose decrypted bytes are exactly `plain` (no padding added).
QString storedFor(const QByteArray &plain)
{
    // Counter mode XORs with a key stream, so the same call encrypts and decrypts. decryptAES
    // therefore sees `plain` again just before it checks the padding.
    return QString::fromLatin1(Cryptography::encrypter().counterMode(plain).toBase64());
}
} // namespace

// Qt Test runs the slots one by one; a slot ending in _data fills a table, and its namesake then
// runs once per row. There is no shared fixture, so the tests don't depend on their order.
class TestCryptography : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void counterModeMatchesPublishedVectors()
    {
        // CTR-AES256 example of the block cipher modes recommendation (F.5.5 / F.5.6).
        const Cryptography cipher(hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4"),
                                  hex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff"));
        const QByteArray plain = hex("6bc1bee22e409f96e93d7e117393172a"
                                     "ae2d8a571e03ac9c9eb76fac45af8e51"
                                     "30c81c46a35ce411e5fbc1191a0a52ef"
                                     "f69f2445df4f9b17ad2b417be66c3710");
        const QByteArray cipherText = hex("601ec313775789a5b7a7f504bbf3d228"
                                          "f443e3ca4d62b59aca84e990cacaf5c5"
                                          "2b0930daa23de94ce87017ba2d84988d"
                                          "dfc9c58db67aada613c2dd08457941a6");
        // One function serves both directions, hence the second check with the arguments swapped.
        QCOMPARE(cipher.counterMode(plain).toHex(), cipherText.toHex());
        QCOMPARE(cipher.counterMode(cipherText).toHex(), plain.toHex());
        // A partial last block uses only the start of its key stream.
        QCOMPARE(cipher.counterMode(plain.left(20)).toHex(), cipherText.left(20).toHex());
    }

    // The increment must carry through all 16 bytes. A counter that stepped only its low bytes
    // would keep leading ff bytes in the second block and fail here.
    void counterWrapsAfterAllOnes()
    {
        const QByteArray key = hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
        const QByteArray ones(16, char(0xff));
        const Cryptography cipher(key, ones);
        const QByteArray zeros(32, '\0');
        // XOR with zeros leaves the key stream: E(ff..ff), then E(00..00).
        QCOMPARE(cipher.counterMode(zeros).toHex(),
                 (aesBlock(key, ones) + aesBlock(key, QByteArray(16, '\0'))).toHex());
    }

    void rejectsWrongKeyOrCounterSizes()
    {
        // 16 bytes is a valid AES-128 key, but only 32-byte keys are accepted here. The counter
        // has the right size, so the key alone causes the refusal.
        QVERIFY_THROWS_EXCEPTION(DataError, Cryptography(QByteArray(16, 'k'), QByteArray(16, 'i')));
        QVERIFY_THROWS_EXCEPTION(DataError, Cryptography(QByteArray(32, 'k'), QByteArray(12, 'i')));
    }

    // Padding adds 1 to 16 bytes: 6 bytes grow by 10 to 16, while 16 bytes grow by a whole block
    // to 32. Base64 then gives 4 characters for each started group of 3 bytes, so 16 bytes become
    // 24 characters and 32 become 44.
    void storedSizesFollowThePadding_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("cipherBytes");
        QTest::addColumn<int>("base64Chars");
        QTest::newRow("empty") << QString() << 16 << 24;
        QTest::newRow("6 ASCII") << QStringLiteral("ABC123") << 16 << 24;
        QTest::newRow("15 ASCII") << QStringLiteral("ABCDEFGHIJKLMNO") << 16 << 24;
        QTest::newRow("16 ASCII: a whole block of padding") << QStringLiteral("ABCDEFGHIJKLMNOP") << 32 << 44;
        // "é" and "ã" take two bytes each in UTF-8: 14 characters, 16 bytes.
        QTest::newRow("16 bytes with accents") << QStringLiteral("éãCDEFGHIJKLMN") << 32 << 44;
    }

    void storedSizesFollowThePadding()
    {
        QFETCH(QString, code);
        QFETCH(int, cipherBytes);
        QFETCH(int, base64Chars);
        const QString stored = Cryptography::encryptAES(code);
        QCOMPARE(stored.size(), base64Chars);
        // 16 bytes are five groups of three with one byte over, which Base64 closes with two
        // equals signs; 32 bytes leave two over and need just one.
        if (cipherBytes == 16)
            QVERIFY(stored.endsWith(QLatin1String("==")));
        QCOMPARE(QByteArray::fromBase64(stored.toLatin1()).size(), cipherBytes);
        // The padding is PKCS #7 over the UTF-8 bytes.
        const QByteArray plain = Cryptography::encrypter().counterMode(QByteArray::fromBase64(stored.toLatin1()));
        // For "ABC123" n is 16 - 6 = 10, so ten bytes of value 10 must follow the code.
        const int n = cipherBytes - int(code.toUtf8().size());
        QCOMPARE(plain, code.toUtf8() + QByteArray(n, char(n)));
    }

    void roundTripsAndIsDeterministic_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("ascii") << QStringLiteral("PADARIA123");
        QTest::newRow("accents and symbols") << QStringLiteral("café & pão+1=2");
        QTest::newRow("non-latin") << QStringLiteral("código-доступ-代码-😀");
        QTest::newRow("255 characters") << QString(255, QLatin1Char('x'));
    }

    void roundTripsAndIsDeterministic()
    {
        QFETCH(QString, code);
        const QString stored = Cryptography::encryptAES(code);
        // Equal text on a second call holds because key and counter are fixed; the local storage
        // tests compare stored text on the same basis.
        QCOMPARE(Cryptography::encryptAES(code), stored);
        QVERIFY(!stored.contains(code));
        QCOMPARE(Cryptography::decryptAES(stored), code);
    }

    void buildSettingsAreUsed()
    {
        QCOMPARE(Cryptography::key().size(), 32);
        QCOMPARE(Cryptography::iv().size(), 16);
        const Cryptography same(Cryptography::key(), Cryptography::iv());
        QCOMPARE(same.encrypt(QStringLiteral("ABC123")), Cryptography::encryptAES(QStringLiteral("ABC123")));
        QByteArray otherKey = Cryptography::key();
        // One flipped bit keeps the key at 32 bytes, so the constructor accepts it and only the
        // output can differ.
        otherKey[0] = char(otherKey[0] ^ 1);
        const Cryptography other(otherKey, Cryptography::iv());
        QVERIFY(other.encrypt(QStringLiteral("ABC123")) != Cryptography::encryptAES(QStringLiteral("ABC123")));
    }

    void malformedStoredValuesAreRefused_data()
    {
        QTest::addColumn<QString>("stored");
        const QString good = Cryptography::encryptAES(QStringLiteral("ABC123"));
        QTest::newRow("not base64") << QStringLiteral("não é base64!");
        // The good value may happen to contain neither + nor /, so "-_" is appended to make sure
        // the row has url-safe characters.
        QTest::newRow("url-safe alphabet")
            << QString(good).replace(QLatin1Char('+'), QLatin1Char('-')).replace(QLatin1Char('/'), QLatin1Char('_')) +
                   QStringLiteral("-_");
        // The good value has 24 characters ending in two equals signs, so 22 drops just those.
        // Qt's default Base64 decoding would tolerate this, and the line break in the next row
        // too; the refusal needs a stricter check.
        QTest::newRow("padding missing") << good.left(22);
        QTest::newRow("line break inside") << good.left(10) + QLatin1Char('\n') + good.mid(10);
        QTest::newRow("trailing garbage") << good + QStringLiteral("AAAA");
        QTest::newRow("only padding") << QStringLiteral("====");
        // This row and the next two are proper Base64, but 3, 15 and 17 bytes are not whole
        // blocks.
        QTest::newRow("3 bytes") << QString::fromLatin1(QByteArray("abc").toBase64());
        QTest::newRow("15 bytes") << QString::fromLatin1(QByteArray(15, 'a').toBase64());
        QTest::newRow("17 bytes") << QString::fromLatin1(QByteArray(17, 'a').toBase64());
        // The last byte gives the pad length, which must lie in 1 to 16; 0 and 17 are the nearest
        // values outside.
        QTest::newRow("pad byte 0") << storedFor(QByteArray(15, 'a') + char(0));
        QTest::newRow("pad byte 17") << storedFor(QByteArray(15, 'a') + char(17));
        // Where char is signed this byte reads as -1, so it must be taken as unsigned for the
        // upper limit to catch it.
        QTest::newRow("pad byte 255") << storedFor(QByteArray(15, 'a') + char(255));
        // The last byte claims three pad bytes, but the middle one of them is 2.
        QTest::newRow("pad bytes differ") << storedFor(QByteArray(13, 'a') + char(3) + char(2) + char(3));
        // The mismatch sits in the very first byte, so the comparison has to cover the whole
        // block.
        QTest::newRow("pad 16 on one byte short") << storedFor(char(15) + QByteArray(15, char(16)));
        // In 32 bytes a pad length of 17 no longer exceeds the value itself, yet it still exceeds
        // a block.
        QTest::newRow("pad longer than one block")
            << storedFor(QByteArray(16, 'a') + QByteArray(15, char(17)) + char(17));
    }

    void malformedStoredValuesAreRefused()
    {
        QFETCH(QString, stored);
        QVERIFY_THROWS_EXCEPTION(DataError, Cryptography::decryptAES(stored));
    }

    void validPaddingDecodesLeniently()
    {
        // A full block of padding alone is an empty code; bytes that are not UTF-8 become
        // replacement characters instead of failing.
        QCOMPARE(Cryptography::decryptAES(storedFor(QByteArray(16, char(16)))), QString());
        // Three data bytes and thirteen pad bytes of value 13 fill one block; 0xff cannot occur in
        // UTF-8.
        QCOMPARE(Cryptography::decryptAES(storedFor(QByteArray("ab\xff") + QByteArray(13, char(13)))),
                 QStringLiteral("ab\uFFFD"));
    }
};

QTEST_GUILESS_MAIN(TestCryptography)
#include "tst_Cryptography.moc"
