#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

class IsoInstants;
class Payment;

// One charge of the point of sale's history, held small: what the rows, the filters and the
// receipts read from it, without its QR picture (about 64 bytes plus its texts, against
// some 3.6 KB for the decoded object). It reads exactly as the charge's JSON object reads:
// Payment::setPaymentModel gives the same record or the same DataError, the filters see the
// same price and instant.
class TransactionRecord {
public:
    // How a field of the charge's object came.
    enum class Kind : quint8 { Absent, Null, String, Integer, Double, Other };

    // A field as the reader saw it: its kind, its text (for a string, in UTF-8) and, for a
    // number, its value (an integer one in `integer`, any in `number`).
    struct Field {
        Kind kind = Kind::Absent;
        QByteArrayView text;
        qint64 integer = 0;
        double number = 0;
    };
    // The fields the record keeps; the others of the object are left out.
    struct Fields {
        Field paymentId, reference, qrCode, link, status, price, createdAt;
    };

    TransactionRecord();
    // `instants` turns "created_at" into an instant; one reader serves a whole list.
    TransactionRecord(const Fields &fields, IsoInstants &instants);
    // The record of a decoded charge object (an empty object for an element that was not one).
    static TransactionRecord fromJson(const QJsonObject &object);

    // The price as the value filter reads it: a number as it is, a text parsed as a number;
    // NaN when it cannot be read.
    [[nodiscard]] double price() const { return m_price; }
    // The price's text as setPaymentModel formats it (none when there is no usable price).
    [[nodiscard]] std::optional<QString> priceText() const;
    // The price in whole centavos, rounded as its money text shows it; none when there is no
    // price or it is no finite number.
    [[nodiscard]] std::optional<qint64> priceCentavos() const;
    // The charge's number ("payment_id", else "transaction_reference") when it can be read.
    [[nodiscard]] std::optional<qint64> number() const;
    // "payment_status" when it is a string.
    [[nodiscard]] bool hasStatus(QByteArrayView status) const;
    [[nodiscard]] std::optional<QString> status() const;
    // "created_at" when it is a string, and its instant when that string is a date-time.
    [[nodiscard]] std::optional<QString> createdAtText() const;
    [[nodiscard]] std::optional<qint64> createdAtMsecs() const;

    // What setPaymentModel builds from the charge; throws DataError as it does for the object.
    [[nodiscard]] Payment toPayment() const;

    bool operator==(const TransactionRecord &) const = default;

private:
    // The first check setPaymentModel fails on, in its order; the date's own format is
    // checked when the record becomes a Payment.
    enum class Fault : quint8 { None, PaymentId, Reference, QrCode, Link, Status, Price, CreatedAt };

    [[nodiscard]] QByteArrayView part(quint32 from, quint32 to) const;

    QByteArray m_text; // the link, the status, the price's text and "created_at", one after the other
    qint64 m_id = 0;
    qint64 m_createdMs = 0;
    double m_price = 0;
    quint32 m_statusAt = 0, m_priceAt = 0, m_createdAt = 0;
    Kind m_link = Kind::Absent, m_status = Kind::Absent, m_created = Kind::Absent;
    Fault m_fault = Fault::None;
    bool m_hasInstant = false;
    bool m_hasPriceText = false;
};

// Its members move as bytes: a growing list is reallocated in place, not copied element by element.
Q_DECLARE_TYPEINFO(TransactionRecord, Q_RELOCATABLE_TYPE);

using TransactionList = QList<TransactionRecord>;
