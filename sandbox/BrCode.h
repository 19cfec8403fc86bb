#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <QString>

#include <optional>

namespace sandbox {

// What goes into a PIX copy-and-paste code (EMV merchant-presented payload as profiled for PIX).
struct BrCodeFields {
    enum class Initiation { Unspecified, Reusable, SingleUse }; // field 01 absent, "11", "12"

    QString pixKey;                       // the receiver's key (field 26, subfield 01)
    QString merchantName;                 // field 59, transliterated to plain ASCII and cut to 25
    QString merchantCity;                 // field 60, transliterated to plain ASCII and cut to 15
    std::optional<qint64> amountCentavos; // field 54; absent = the payer types the amount
    QString txid = QStringLiteral("***"); // field 62/05: [A-Za-z0-9]{1,25}, or "***" for a static code
    Initiation initiation = Initiation::Unspecified;
};

class BrCode {
public:
    static constexpr int MaxMerchantName = 25;
    static constexpr int MaxMerchantCity = 15;
    static constexpr int MaxTxid = 25;

    // CRC16-CCITT-FALSE: polynomial 0x1021, initial value 0xFFFF, no reflection, no final xor.
    static quint16 crc16(QByteArrayView data);
    // Four upper-case hex digits, zero-padded.
    static QByteArray crcText(QByteArrayView data);

    // The full payload ending in "6304" and its CRC, or nothing when a field cannot be encoded
    // (error then says which, in Portuguese).
    static std::optional<QByteArray> build(const BrCodeFields &fields, QString *error = nullptr);

    // Letters with accents lose them ("São João" -> "Sao Joao"); anything else outside printable
    // ASCII is dropped; surrounding and repeated spaces collapse; the result is cut to maxLength.
    static QString plainAscii(const QString &text, int maxLength);
    static bool isValidTxid(const QString &txid);

    // Top-level TLV fields of a payload ("00" -> "01", "26" -> "0014br.gov...") or nothing when
    // the payload is not a well-formed sequence of two-digit ids and lengths.
    static std::optional<QMap<QByteArray, QByteArray>> topLevelFields(QByteArrayView payload);
    // True when the payload ends in "6304" + the CRC of everything before the four hex digits.
    static bool hasValidCrc(QByteArrayView payload);
};

} // namespace sandbox
