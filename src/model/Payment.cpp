/*
 * Fills a Payment from the server's JSON with two degrees of strictness. setPaymentModel() on an
 * object throws DataError at the first field that does not fit, reading the id first and the date
 * last, while takeCreatedCharge() turns whatever does not fit into an absent field. A history
 * record does its own conversion in toPayment().
 */
#include "model/Payment.h"

#include "base/DataError.h"
#include "format/WordFormat.h"
#include "model/IsoDateTime.h"
#include "model/JsonRead.h"
#include "model/TransactionRecord.h"

#include <QJsonValue>
#include <QLocale>

#include <cmath>

namespace {

// JSON numbers carry no integer/decimal distinction once parsed; an integral value that
// fits 64 bits is taken as an integer (17 and 17.0 alike).
std::optional<qint64> jsonInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const QVariant variant = value.toVariant();
    // toVariant() gives a LongLong only for a number held as an integer; 12.5 comes as a double
    // and gives none.
    if (variant.typeId() != QMetaType::LongLong)
        return std::nullopt;
    return variant.toLongLong();
}

qint64 readId(const QJsonObject &data)
{
    const QJsonValue paymentId = data.value(QStringLiteral("payment_id"));
    // A "payment_id" that is present but not an integer throws; the reference is read only when
    // the id is missing or null.
    if (!paymentId.isUndefined() && !paymentId.isNull()) {
        if (const auto id = jsonInteger(paymentId))
            return *id;
        throw DataError(QStringLiteral("\"payment_id\" deveria ser um número inteiro"));
    }
    const QJsonValue reference = data.value(QStringLiteral("transaction_reference"));
    const QString text = reference.toString();
    bool digitsOnly = reference.isString() && !text.isEmpty();
    // Checked by hand because toLongLong() would also take a sign or surrounding spaces. A string
    // of twenty nines passes this loop and is refused by `fits`.
    for (const QChar c : text)
        digitsOnly = digitsOnly && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    bool fits = false;
    const qint64 id = digitsOnly ? text.toLongLong(&fits) : 0;
    if (!digitsOnly || !fits)
        throw DataError(QStringLiteral("\"transaction_reference\" deveria ser um número"));
    return id;
}

// The price's text form: a JSON number as its shortest exact text (12.5 → "12.5",
// 10 → "10"), a string unchanged.
QString priceText(const QJsonObject &data)
{
    const QJsonValue price = data.value(QStringLiteral("price"));
    // The string is not checked here: getFormatedMoney() throws when it is not a number.
    if (price.isString())
        return price.toString();
    if (price.isDouble()) {
        if (const auto integer = jsonInteger(price))
            return QString::number(*integer);
        return QString::number(price.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    throw DataError(QStringLiteral("\"price\" deveria ser um número"));
}

// The id of a new charge, read more loosely than a transaction's: any whole JSON number
// (17.0 too) that a double holds exactly.
std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The bound lies just under 2^53 (about 9.007e15), below which each whole number has its own
    // double; it also keeps the cast to qint64 in range.
    if (!std::isfinite(number) || std::trunc(number) != number || std::abs(number) > 9.0e15)
        return std::nullopt;
    return qint64(number);
}

std::optional<QString> textOrNone(const QJsonValue &value)
{
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

} // namespace

Payment Payment::setPaymentModel(const QJsonObject &data)
{
    Payment payment;
    payment.id = readId(data);
    payment.qrCodeBase64 = JsonRead::optionalString(data, QStringLiteral("qr_code_base64"));
    payment.linkPayment = JsonRead::optionalString(data, QStringLiteral("link_payment"));
    payment.status = JsonRead::optionalString(data, QStringLiteral("payment_status"));
    payment.value = WordFormat::getFormatedMoney(priceText(data));
    if (const auto createdAt = JsonRead::optionalString(data, QStringLiteral("created_at")))
        payment.createdAt = IsoDateTime::parse(*createdAt);
    return payment;
}

Payment Payment::setPaymentModel(const TransactionRecord &record)
{
    return record.toPayment();
}

void Payment::takeCreatedCharge(const QJsonValue &data)
{
    // Anything but an object becomes an empty one here, so all three fields end up absent. They
    // are overwritten even when they held a value; the other fields keep theirs.
    const QJsonObject charge = data.toObject();
    id = wholeNumber(charge.value(QStringLiteral("payment_id")));
    qrCodeBase64 = textOrNone(charge.value(QStringLiteral("qr_code_base64")));
    linkPayment = textOrNone(charge.value(QStringLiteral("link_payment")));
}
