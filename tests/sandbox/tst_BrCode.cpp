// The PIX copy-and-paste code and its QR picture.
#include "sandbox/BrCode.h"
#include "sandbox/QrCode.h"
#include "sandbox/QrImage.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

#define ZX_USE_UTF8
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

using sandbox::BrCode;
using sandbox::BrCodeFields;
using sandbox::QrCode;
using sandbox::QrImage;

namespace {

// The static example published in the central bank's BR Code manual.
const QByteArray PublishedExample = "00020126580014br.gov.bcb.pix0136123e4567-e12b-12d1-a456-426655440000"
                                    "5204000053039865802BR5913Fulano de Tal6008BRASILIA62070503***63041D3D";

} // namespace

// Checks the payment text and its picture mainly against references: the published example,
// hand-worked payloads, Qt's PNG reader and ZXing's writer. BrCode::build() turns a set of fields
// into a payload or an error text, and topLevelFields() and hasValidCrc() read payloads back.
// QrImage::png() draws a text, and decode() must return the same bytes. The functions ending in
// _data fill the table for the test of the same name, which Qt Test then runs once for each row.
// The tests share only constant data, so their order does not matter.
class TestBrCode : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void crcOfTheStandardCheckString()
    {
        // CRC-16/CCITT-FALSE check value.
        QCOMPARE(BrCode::crc16("123456789"), quint16(0x29B1));
        QCOMPARE(BrCode::crcText("123456789"), QByteArray("29B1"));
    }

    void buildsThePublishedStaticExample()
    {
        // Amount and initiation keep their defaults here, and the expected text then holds neither
        // field 54 nor field 01.
        BrCodeFields fields;
        fields.pixKey = QStringLiteral("123e4567-e12b-12d1-a456-426655440000");
        fields.merchantName = QStringLiteral("Fulano de Tal");
        fields.merchantCity = QStringLiteral("BRASILIA");
        fields.txid = QStringLiteral("***");
        const auto payload = BrCode::build(fields);
        QVERIFY(payload);
        QCOMPARE(*payload, PublishedExample);
        QVERIFY(payload->endsWith("63041D3D"));
    }

    // Expected payloads were worked out by hand field by field and their CRCs checked with an
    // independent CRC-16/CCITT-FALSE implementation.
    void buildsHandCheckedPayloads_data()
    {
        // Values are streamed into a row in the order of these columns and must have exactly their
        // types, which is why amounts are written as qint64(1) and not as 1. A plain string
        // literal is taken as a QString.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("city");
        QTest::addColumn<qint64>("centavos");
        QTest::addColumn<QString>("txid");
        QTest::addColumn<int>("initiation");
        QTest::addColumn<QByteArray>("expected");

        // Initiation travels through the table as an int and is cast back in the test. SingleUse
        // appears in the payload as 010212, Reusable as 010211.
        const int single = int(BrCodeFields::Initiation::SingleUse);
        // Field 26 shows how lengths nest: 0014 plus 14 characters is 18, 0119 plus the 19 of the
        // key is 23, and 18 + 23 gives 41. One centavo is written 0.01, four characters, hence
        // 54040.01.
        QTest::newRow("one centavo, accents and ampersand")
            << "pix@cafeepao.com.br" << QStringLiteral("Café & Pão") << "Belo Horizonte" << qint64(1) << "TARVO1"
            << single
            << QByteArray("00020101021226410014br.gov.bcb.pix0119pix@cafeepao.com.br52040000530398654040.01"
                          "5802BR5910Cafe & Pao6014Belo Horizonte62100506TARVO163041177");
        // Ten million centavos is 100000.00, nine characters, hence 5409. Leading and trailing
        // spaces go, inner runs shrink to one and accents are dropped before the length is taken,
        // which leaves the 18 characters of Sao Joao Acao Ltda.
        QTest::newRow("limit amount, spaces collapsed")
            << "+5561912345678" << QStringLiteral("  São   João Ação Ltda ") << QStringLiteral("Brasília")
            << qint64(10'000'000) << "A1b2C3" << single
            << QByteArray("00020101021226360014br.gov.bcb.pix0114+55619123456785204000053039865409100000.00"
                          "5802BR5918Sao Joao Acao Ltda6008Brasilia62100506A1b2C36304F95D");
        // The name is cut at 25 characters and the city at 15, even inside a word. A txid of 25 is
        // the longest taken, as one of 26 is refused further down.
        QTest::newRow("name and city cut, longest txid, reusable")
            << "7d9f0335-8dcc-4054-9bf9-0dbd61d36906" << QStringLiteral("Mercadinho São João Comércio de Alimentos")
            << QStringLiteral("São José dos Campos") << qint64(123456) << "ABCDEFGHIJKLMNOPQRSTUVWXY"
            << int(BrCodeFields::Initiation::Reusable)
            << QByteArray("00020101021126580014br.gov.bcb.pix01367d9f0335-8dcc-4054-9bf9-0dbd61d36906520400005303986"
                          "54071234.565802BR5925Mercadinho Sao Joao Comer6015Sao Jose dos Ca"
                          "62290525ABCDEFGHIJKLMNOPQRSTUVWXY6304625D");
        // The checksum is 0378: written without padding it would have three digits and contradict
        // the length in 6304.
        QTest::newRow("CRC with a leading zero")
            << "12345678000195" << QStringLiteral("Feira da Praça") << QStringLiteral("Florianópolis") << qint64(250)
            << "T1" << single
            << QByteArray("00020101021226360014br.gov.bcb.pix01141234567800019552040000530398654042.505802BR"
                          "5914Feira da Praca6013Florianopolis62060502T163040378");
    }
    void buildsHandCheckedPayloads()
    {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(QString, city);
        QFETCH(qint64, centavos);
        QFETCH(QString, txid);
        QFETCH(int, initiation);
        QFETCH(QByteArray, expected);
        // The aggregate is filled by position. Key, name, city and txid are all QString, so
        // swapping two of them in BrCodeFields would still compile and put texts into the wrong
        // fields.
        BrCodeFields fields{key, name, city, centavos, txid, BrCodeFields::Initiation(initiation)};
        QString error;
        const auto payload = BrCode::build(fields, &error);
        QVERIFY2(payload, qPrintable(error));
        QCOMPARE(*payload, expected);
        QVERIFY(BrCode::hasValidCrc(*payload));
    }

    void refusesFieldsThatCannotBeEncoded_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("city");
        QTest::addColumn<qint64>("centavos");
        QTest::addColumn<QString>("txid");

        const QString key = QStringLiteral("pix@example.com");
        QTest::newRow("empty key") << QString() << "Loja"
                                   << "Recife" << qint64(100) << "T1";
        // Lengths have two digits, so a field holds at most 99 characters. The identifier takes 4
        // + 14 = 18 and the key's own header 4, leaving 77: a key of 78 would need 100.
        QTest::newRow("key too long for field 26") << QString(78, QLatin1Char('k')) << "Loja"
                                                   << "Recife" << qint64(100) << "T1";
        QTest::newRow("key not ASCII") << QStringLiteral("joão@example.com") << "Loja"
                                       << "Recife" << qint64(100) << "T1";
        QTest::newRow("txid with a dash") << key << "Loja"
                                          << "Recife" << qint64(100) << "abc-1";
        QTest::newRow("txid of 26") << key << "Loja"
                                    << "Recife" << qint64(100) << QString(26, QLatin1Char('A'));
        QTest::newRow("empty txid") << key << "Loja"
                                    << "Recife" << qint64(100) << QString();
        QTest::newRow("zero amount") << key << "Loja"
                                     << "Recife" << qint64(0) << "T1";
        QTest::newRow("negative amount") << key << "Loja"
                                         << "Recife" << qint64(-5) << "T1";
        // This is 1000000000000.00, 16 characters; the largest amount that fits in 13 is
        // 9999999999.99.
        QTest::newRow("amount over 13 characters") << key << "Loja"
                                                   << "Recife" << qint64(100'000'000'000'000) << "T1";
        QTest::newRow("name with nothing printable")
            << key << QStringLiteral("日本") << "Recife" << qint64(100) << "T1";
        QTest::newRow("empty city") << key << "Loja"
                                    << " " << qint64(100) << "T1";
    }
    void refusesFieldsThatCannotBeEncoded()
    {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(QString, city);
        QFETCH(qint64, centavos);
        QFETCH(QString, txid);
        QString error;
        QVERIFY(!BrCode::build({key, name, city, centavos, txid, BrCodeFields::Initiation::SingleUse}, &error));
        QVERIFY(!error.isEmpty());
    }

    void keysAtTheLengthLimitStillFit()
    {
        // The longest key that fits: 18 for the identifier, 4 for the key's header and 77 make the
        // 99 checked below. The refused key of 78 is the other side of this edge.
        BrCodeFields fields{QString(77, QLatin1Char('k')), QStringLiteral("Loja"),
                            QStringLiteral("Recife"),      100,
                            QStringLiteral("T1"),          BrCodeFields::Initiation::SingleUse};
        const auto payload = BrCode::build(fields);
        QVERIFY(payload);
        const auto top = BrCode::topLevelFields(*payload);
        QVERIFY(top);
        QCOMPARE(top->value("26").size(), 99);
    }

    void checksCrcAndStructure()
    {
        QVERIFY(BrCode::hasValidCrc(PublishedExample));
        QByteArray altered = PublishedExample;
        // Index 40 is the first dash inside the key, so the lengths still add up and only the
        // checksum can tell the change.
        altered[40] = 'X';
        QVERIFY(!BrCode::hasValidCrc(altered));
        QByteArray lowerCase = PublishedExample;
        lowerCase.replace("1D3D", "1d3d");
        QVERIFY(!BrCode::hasValidCrc(lowerCase));

        const auto top = BrCode::topLevelFields(PublishedExample);
        QVERIFY(top);
        QCOMPARE(top->value("59"), QByteArray("Fulano de Tal"));
        // Only the top level is split: the txid stays wrapped in its inner header, 05 for the id
        // and 03 for the length.
        QCOMPARE(top->value("62"), QByteArray("0503***"));
        QCOMPARE(top->value("63"), QByteArray("1D3D"));
        QVERIFY(!BrCode::topLevelFields("000201260"));      // length runs past the end
        QVERIFY(!BrCode::topLevelFields("0002015x04abcd")); // id not digits
    }

    void qrPictureDecodesToTheSameCode_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("published example") << PublishedExample;
        QTest::newRow("dynamic charge") << QByteArray(
            "00020101021226410014br.gov.bcb.pix0119pix@cafeepao.com.br52040000530398654040.01"
            "5802BR5910Cafe & Pao6014Belo Horizonte62100506TARVO163041177");
        QTest::newRow("UTF-8 text") << QStringLiteral("café & pão+1=2").toUtf8();
        // Sizes across the versions: one error correction block, several, blocks of two
        // lengths, the version information (7 and up), rows wider than one and two 64-bit words.
        auto filler = [](int length) {
            QByteArray text;
            // Gives printable ASCII only, from '!' (33) to '~' (126). 37 has no common factor with
            // 94, so the steps reach different characters, and i / 7 shifts the pattern after
            // every seven: i = 1 gives 33 + 37 = 70, 'F', and i = 7 gives 33 + 260 % 94 = 105,
            // 'i'.
            for (int i = 0; i < length; ++i)
                text += char('!' + (i * 37 + i / 7) % 94);
            return text;
        };
        QTest::newRow("one character") << QByteArray("7");
        QTest::newRow("version 5") << filler(100);
        QTest::newRow("version 9, two blocks") << filler(220);
        QTest::newRow("version 11, wider than a word") << filler(300);
        QTest::newRow("version 22") << filler(1000);
        QTest::newRow("version 33, wider than two words") << filler(2000);
        QTest::newRow("version 40") << filler(2900);
    }
    void qrPictureDecodesToTheSameCode()
    {
        QFETCH(QByteArray, text);
        const QByteArray png = QrImage::png(text);
        QVERIFY(png.startsWith("\x89PNG"));
        QImage image;
        QVERIFY(image.loadFromData(png, "PNG"));
        QCOMPARE(image.width(), image.height());
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::white)); // quiet zone
        const auto decoded = QrImage::decode(png);
        QVERIFY(decoded);
        QCOMPARE(*decoded, text);
    }

    void qrPictureAtAnyModuleSize_data()
    {
        QTest::addColumn<int>("moduleSize");
        // Modules that fill bytes in groups of 8, 4 and 2 modules, none, and pictures too wide
        // for the PNG data's own copies (a general compressor writes those).
        for (int size : {1, 2, 3, 4, 5, 6, 120})
            QTest::newRow(qPrintable(QStringLiteral("%1 px").arg(size))) << size;
    }
    void qrPictureAtAnyModuleSize()
    {
        QFETCH(int, moduleSize);
        const QByteArray text = "00020101021226410014br.gov.bcb.pix0119pix@cafeepao.com.br";
        const QByteArray png = QrImage::png(text, moduleSize);
        QImage image;
        QVERIFY(image.loadFromData(png, "PNG"));
        // The quiet zone is four modules on each side, hence the 8. A code of 33 modules at 3
        // pixels gives (33 + 8) * 3 = 123.
        QCOMPARE(image.width(), (QrCode::encode(text)->size() + 8) * moduleSize);
        QCOMPARE(image.height(), image.width());
        QCOMPARE(QrImage::decode(png), std::optional<QByteArray>(text));
    }

    // Uses the table of the decoding test, so a text added there is compared with ZXing as well.
    void qrCodeIsTheGeneralWritersCode_data() { qrPictureDecodesToTheSameCode_data(); }
    void qrCodeIsTheGeneralWritersCode()
    {
        // The same modules as ZXing's writer (level L, UTF-8 announced, lowest-penalty mask):
        // a reader corrects a few misplaced codewords, so decoding alone would not tell.
        QFETCH(QByteArray, text);
        if (text.size() < 2)
            QSKIP("for a single character the two score one mask differently; decoding covers it");
        const auto code = QrCode::encode(text);
        QVERIFY(code);
        // Without a margin and with a requested size of 0 by 0, the matrix has one cell per
        // module, so its coordinates match those of isDark().
        const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                            .setMargin(0)
                                            .setEncoding(ZXing::CharacterSet::UTF8)
                                            .encode(text.toStdString(), 0, 0);
        // Equal sizes first: this keeps the loops below within the bounds of both codes.
        QCOMPARE(code->size(), matrix.width());
        for (int y = 0; y < matrix.height(); ++y) {
            for (int x = 0; x < matrix.width(); ++x)
                QVERIFY2(code->isDark(x, y) == matrix.get(x, y), qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
        }
    }

    void decodeFindsNothingInOtherPictures()
    {
        QImage blank(120, 120, QImage::Format_RGB32);
        blank.fill(Qt::white);
        QByteArray png;
        {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            blank.save(&buffer, "PNG");
        }
        QVERIFY(!QrImage::decode(png));
        QVERIFY(!QrImage::decode("not a picture"));
    }
};

// No window system is needed: QImage reads and writes pictures without a QGuiApplication. The moc
// file is included because a class with Q_OBJECT sits in this source file.
QTEST_GUILESS_MAIN(TestBrCode)
#include "tst_BrCode.moc"
