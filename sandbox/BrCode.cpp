/*
 * Builds the text of a PIX payment code and checks such texts. For building, the fields are
 * validated and reduced to plain ASCII first, then written one after another as id, two-digit
 * length and value, and a CRC over all of it closes the text. Reading goes the other way: one
 * method splits a payload into its outer fields, another recomputes the CRC, and neither calls the
 * other. The functions share no state beyond a constant CRC table.
 */
#include "sandbox/BrCode.h"

#include <algorithm>
#include <array>

#include <cctype>

namespace sandbox {

namespace {

// id + two-digit length + value; the callers keep every value under 100 bytes.
QByteArray tlv(const char *id, const QByteArray &value)
{
    // The length counts bytes, and padding does not truncate: "01" under id "00" becomes "000201",
    // while a value of 100 bytes would get three digits and shift all that follows.
    return QByteArray(id) + QByteArray::number(value.size()).rightJustified(2, '0') + value;
}

bool isPrintableAscii(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    }
    return true;
}

} // namespace

namespace {

// The CRC of every byte value on its own, so the checksum takes a byte at a time (a large
// generated history computes one per charge).
constexpr std::array<quint16, 256> crcTable()
{
    std::array<quint16, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        // The byte starts in the high half because bits leave from the top. Byte 1 is shifted to
        // 0x8000 in seven steps, and the eighth carries out and leaves 0x1021.
        quint16 crc = quint16(byte << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
        table[std::size_t(byte)] = crc;
    }
    return table;
}

constexpr std::array<quint16, 256> CrcTable = crcTable();

} // namespace

quint16 BrCode::crc16(QByteArrayView data)
{
    // For each byte, the register's high half xor the byte picks the table entry: a first byte '0'
    // (0x30) picks 0xFF ^ 0x30 = 0xCF. Empty data returns 0xFFFF.
    quint16 crc = 0xFFFF;
    for (char byte : data)
        crc = quint16(crc << 8) ^ CrcTable[std::size_t((crc >> 8) ^ quint8(byte))];
    return crc;
}

QByteArray BrCode::crcText(QByteArrayView data)
{
    return QByteArray::number(crc16(data), 16).toUpper().rightJustified(4, '0');
}

QString BrCode::plainAscii(const QString &text, int maxLength)
{
    // Printable ASCII has nothing to decompose; only its spaces and length are looked at.
    const bool ascii =
        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() <= 0x7E; });
    const QString decomposed = ascii ? text : text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    // A space is only remembered here and written before the next kept character, so leading and
    // trailing ones vanish. Dropped characters leave it pending: "Pão – Doce" gives "Pao Doce"
    // with one space.
    bool pendingSpace = false;
    for (QChar c : decomposed) {
        if (c.isSpace()) {
            pendingSpace = !out.isEmpty();
            continue;
        }
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            continue; // combining accents and anything without a plain ASCII form
        if (pendingSpace)
            out += QLatin1Char(' ');
        pendingSpace = false;
        out += c;
    }
    // The cut can land just after a space, so trimming comes last and the result may be shorter
    // than maxLength.
    return out.left(maxLength).trimmed();
}

bool BrCode::isValidTxid(const QString &txid)
{
    if (txid == QLatin1String("***"))
        return true;
    if (txid.isEmpty() || txid.size() > MaxTxid)
        return false;
    return std::all_of(txid.cbegin(), txid.cend(), [](QChar c) {
        return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
               (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
    });
}

std::optional<QByteArray> BrCode::build(const BrCodeFields &fields, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<QByteArray> {
        if (error)
            *error = why;
        return std::nullopt;
    };

    const QByteArray gui = tlv("00", "br.gov.bcb.pix");
    // Field 26 holds the GUI (18 bytes) and the key's own id and length (4 bytes): 77 left.
    if (fields.pixKey.isEmpty() || !isPrintableAscii(fields.pixKey) || fields.pixKey.size() > 99 - 22)
        return fail(QStringLiteral("Chave PIX inválida."));
    const QByteArray name = plainAscii(fields.merchantName, MaxMerchantName).toLatin1();
    if (name.isEmpty())
        return fail(QStringLiteral("Nome do recebedor vazio."));
    const QByteArray city = plainAscii(fields.merchantCity, MaxMerchantCity).toLatin1();
    if (city.isEmpty())
        return fail(QStringLiteral("Cidade do recebedor vazia."));
    if (!isValidTxid(fields.txid))
        return fail(QStringLiteral("Identificador da transação inválido."));

    QByteArray amount;
    if (fields.amountCentavos) {
        const qint64 centavos = *fields.amountCentavos;
        if (centavos <= 0)
            return fail(QStringLiteral("Valor inválido."));
        // 1205 centavos become "12.05"; without the padding they would read "12.5". The 13
        // characters allowed below leave ten digits for the reais.
        amount = QByteArray::number(centavos / 100) + '.' + QByteArray::number(centavos % 100).rightJustified(2, '0');
        if (amount.size() > 13)
            return fail(QStringLiteral("Valor grande demais."));
    }

    QByteArray payload = tlv("00", "01");
    switch (fields.initiation) {
    case BrCodeFields::Initiation::Unspecified:
        break;
    case BrCodeFields::Initiation::Reusable:
        payload += tlv("01", "11");
        break;
    case BrCodeFields::Initiation::SingleUse:
        payload += tlv("01", "12");
        break;
    }
    // With a key of 36 characters this field is 18 + 4 + 36 = 58 bytes long.
    payload += tlv("26", gui + tlv("01", fields.pixKey.toLatin1()));
    payload += tlv("52", "0000");
    payload += tlv("53", "986");
    if (!amount.isEmpty())
        payload += tlv("54", amount);
    payload += tlv("58", "BR");
    payload += tlv("59", name);
    payload += tlv("60", city);
    payload += tlv("62", tlv("05", fields.txid.toLatin1()));
    // The CRC covers its own id and length, so these four characters must be in the payload before
    // it is computed.
    payload += "6304";
    payload += crcText(payload);
    return payload;
}

std::optional<QMap<QByteArray, QByteArray>> BrCode::topLevelFields(QByteArrayView payload)
{
    // An empty payload yields an empty map, not a failure. A repeated id keeps its last value, and
    // nested fields stay unsplit inside their parent's value.
    QMap<QByteArray, QByteArray> fields;
    qsizetype at = 0;
    while (at < payload.size()) {
        if (payload.size() - at < 4)
            return std::nullopt;
        const QByteArrayView id = payload.sliced(at, 2);
        const QByteArrayView lengthText = payload.sliced(at + 2, 2);
        if (!std::isdigit(quint8(id[0])) || !std::isdigit(quint8(id[1])) || !std::isdigit(quint8(lengthText[0])) ||
            !std::isdigit(quint8(lengthText[1])))
            return std::nullopt;
        const int length = (lengthText[0] - '0') * 10 + (lengthText[1] - '0');
        if (payload.size() - at - 4 < length)
            return std::nullopt;
        fields.insert(id.toByteArray(), payload.sliced(at + 4, length).toByteArray());
        at += 4 + length;
    }
    return fields;
}

bool BrCode::hasValidCrc(QByteArrayView payload)
{
    // The size test must come first, since slicing needs eight bytes. Lower-case hex digits fail
    // the comparison below because crcText writes upper case.
    if (payload.size() < 8 || payload.sliced(payload.size() - 8, 4) != "6304")
        return false;
    return payload.last(4) == crcText(payload.first(payload.size() - 4));
}

} // namespace sandbox
