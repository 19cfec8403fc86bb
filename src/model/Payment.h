#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <optional>

class TransactionRecord;

// One PIX charge. Made empty (a new charge, whose fields are then set one by one) or from
// a transaction object of the payment server with setPaymentModel.
class Payment {
public:
    std::optional<qint64> id;
    std::optional<QString> qrCodeBase64;
    std::optional<QString> linkPayment;
    std::optional<QString> status;
    std::optional<QString> value;
    std::optional<QDateTime> createdAt;
    // The Pix copy-and-paste code the QR picture holds, once read from it (the server sends
    // only the picture): the screen reads it once and the documents draw their QR code from it.
    std::optional<QString> pixCode;

    // Reads a transaction object. A missing key or null gives an absent field; a value of
    // another JSON type, a missing or non-numeric "price", a "transaction_reference" that is
    // not a digit string (when there is no "payment_id") or a "created_at" that is not an
    // ISO 8601 date-time throws DataError.
    static Payment setPaymentModel(const QJsonObject &data);
    // The same for a charge of the history, held as a record.
    static Payment setPaymentModel(const TransactionRecord &record);

    // Takes the id, QR code and link from the payment server's answer to a new charge
    // (its "data"). Never throws: a field that is missing or of another type stays absent,
    // and an id must be a whole number no larger than 9e15 in magnitude.
    void takeCreatedCharge(const QJsonValue &data);

    bool operator==(const Payment &) const = default;
};

Q_DECLARE_METATYPE(Payment)
