/*
 * Holds one transaction as a record that can be built from faulty data. The constructor notes the
 * first fault instead of throwing, and packs link, status, price text and creation date one after
 * another into m_text, with offsets marking where the parts meet. The accessors cut the parts out
 * again, and toPayment() throws the noted fault only when a full Payment is asked for. fromJson()
 * feeds the same constructor, whose IsoInstants argument lets records built with one instance
 * share its per-day cache.
 */
#include "model/TransactionRecord.h"

#include "base/DataError.h"
#include "format/Centavos.h"
#include "format/WordFormat.h"
#include "model/IsoDateTime.h"
#include "model/JsonRead.h"
#include "model/Payment.h"

#include <QJsonValue>
#include <QLocale>

#include <cmath>
#include <limits>

namespace {

using Kind = TransactionRecord::Kind;

bool isText(Kind kind)
{
    return kind == Kind::Absent || kind == Kind::Null || kind == Kind::String;
}

// The DataError JsonRead gives for a key that holds neither a string nor null.
[[noreturn]] void throwNotText(const QString &key)
{
    // A boolean is neither null nor a string, so this call throws with JsonRead's own message; the
    // throw after it keeps the [[noreturn]] promise visible in this function.
    JsonRead::optionalString(QJsonObject{{key, QJsonValue(true)}}, key);
    throw DataError(key);
}

// JSON numbers carry no integer/decimal distinction once parsed: an integral value that
// fits 64 bits is an integer (17 and 17.0 alike), as QJsonValue keeps it.
TransactionRecord::Field fieldOf(const QJsonValue &value, QByteArray &storage)
{
    TransactionRecord::Field field;
    switch (value.type()) {
    case QJsonValue::Undefined:
        break;
    case QJsonValue::Null:
        field.kind = Kind::Null;
        break;
    case QJsonValue::String:
        field.kind = Kind::String;
        // The field only views these bytes, so `storage` must outlive it and stay unchanged.
        storage = value.toString().toUtf8();
        field.text = storage;
        break;
    case QJsonValue::Double: {
        const QVariant variant = value.toVariant();
        // Set for integers too, since the constructor takes m_price from it for both number kinds.
        field.number = value.toDouble();
        if (variant.typeId() == QMetaType::LongLong) {
            field.kind = Kind::Integer;
            field.integer = variant.toLongLong();
        } else {
            field.kind = Kind::Double;
        }
        break;
    }
    default:
        // Booleans, arrays and objects are not refused here; the constructor turns them into the
        // fault of the field concerned.
        field.kind = Kind::Other;
        break;
    }
    return field;
}

} // namespace

TransactionRecord::TransactionRecord()
{
    IsoInstants instants;
    *this = TransactionRecord(Fields{}, instants);
}

TransactionRecord TransactionRecord::fromJson(const QJsonObject &object)
{
    // The views in `fields` point into these buffers, which must live until the constructor has
    // copied what it keeps. There is one per key below, so another key needs a larger array.
    QByteArray texts[7];
    Fields fields;
    int i = 0;
    for (auto [key, field] : {std::pair{"payment_id", &fields.paymentId},
                              {"transaction_reference", &fields.reference},
                              {"qr_code_base64", &fields.qrCode},
                              {"link_payment", &fields.link},
                              {"payment_status", &fields.status},
                              {"price", &fields.price},
                              {"created_at", &fields.createdAt}}) {
        *field = fieldOf(object.value(QLatin1StringView(key)), texts[i]);
        ++i;
    }
    IsoInstants instants;
    return TransactionRecord(fields, instants);
}

TransactionRecord::TransactionRecord(const Fields &fields, IsoInstants &instants)
{
    // The id: "payment_id" when it is given, an integer; else "transaction_reference", a
    // string of digits that fits 64 bits.
    if (fields.paymentId.kind != Kind::Absent && fields.paymentId.kind != Kind::Null) {
        // A given id of the wrong type is a fault even when the reference would be usable.
        if (fields.paymentId.kind == Kind::Integer)
            m_id = fields.paymentId.integer;
        else
            m_fault = Fault::PaymentId;
    } else {
        const QByteArrayView text = fields.reference.text;
        bool digitsOnly = fields.reference.kind == Kind::String && !text.isEmpty();
        // toLongLong() alone would accept a sign or surrounding spaces; digits too many for 64
        // bits are caught by `fits`.
        for (const char c : text)
            digitsOnly = digitsOnly && c >= '0' && c <= '9';
        bool fits = false;
        m_id = digitsOnly ? text.toLongLong(&fits) : 0;
        if (!digitsOnly || !fits)
            m_fault = Fault::Reference;
    }
    // Later faults never replace an earlier one, so the order of the checks decides which field
    // toPayment() names.
    const auto firstFault = [this](Fault fault) {
        if (m_fault == Fault::None)
            m_fault = fault;
    };
    // Only the type of the QR picture is checked: its text is not stored, and toPayment() leaves
    // qrCodeBase64 absent.
    if (!isText(fields.qrCode.kind))
        firstFault(Fault::QrCode);
    if (!isText(fields.link.kind))
        firstFault(Fault::Link);
    if (!isText(fields.status.kind))
        firstFault(Fault::Status);

    // The price's text: a string unchanged, a number as its shortest exact text.
    QByteArray priceText;
    const Field &price = fields.price;
    m_price = std::numeric_limits<double>::quiet_NaN();
    switch (price.kind) {
    case Kind::String: {
        priceText = price.text.toByteArray();
        // An unreadable string is not a fault here: its text is kept, and getFormatedMoney()
        // judges it in toPayment().
        bool ok = false;
        const double parsed = QLocale::c().toDouble(QString::fromUtf8(price.text).trimmed(), &ok);
        if (ok)
            m_price = parsed;
        break;
    }
    case Kind::Integer:
        priceText = QByteArray::number(price.integer);
        m_price = price.number;
        break;
    case Kind::Double:
        priceText = QString::number(price.number, 'g', QLocale::FloatingPointShortest).toUtf8();
        m_price = price.number;
        break;
    default:
        firstFault(Fault::Price);
        break;
    }
    if (!isText(fields.createdAt.kind))
        firstFault(Fault::CreatedAt);

    // The kinds are kept because a missing text and an empty string both take no bytes in m_text.
    m_link = fields.link.kind;
    m_status = fields.status.kind;
    m_created = fields.createdAt.kind;
    const QByteArrayView link = m_link == Kind::String ? fields.link.text : QByteArrayView();
    const QByteArrayView status = m_status == Kind::String ? fields.status.text : QByteArrayView();
    const QByteArrayView created = m_created == Kind::String ? fields.createdAt.text : QByteArrayView();
    // Each part ends where the next begins, so the order of the appends must match the part()
    // calls. With link "abc", status "paid", price "12.5" and date "2023-05-04", the offsets are
    // 3, 7 and 11 and the text ends at 21.
    m_text.reserve(link.size() + status.size() + priceText.size() + created.size());
    m_text.append(link);
    m_statusAt = quint32(m_text.size());
    m_text.append(status);
    m_priceAt = quint32(m_text.size());
    m_text.append(priceText);
    m_createdAt = quint32(m_text.size());
    m_text.append(created);
    m_hasPriceText = price.kind == Kind::String || price.kind == Kind::Integer || price.kind == Kind::Double;

    if (m_created == Kind::String) {
        // A date that cannot be read only leaves the record without an instant; its text stays
        // available, and toPayment() throws when it parses it.
        try {
            m_createdMs = instants.msecsSinceEpoch(QString::fromUtf8(created));
            m_hasInstant = true;
        } catch (const DataError &) {
            m_hasInstant = false;
        }
    }
}

QByteArrayView TransactionRecord::part(quint32 from, quint32 to) const
{
    // A view, not a copy: it is valid only while this record and its m_text stay unchanged.
    return QByteArrayView(m_text.constData() + from, qsizetype(to - from));
}

std::optional<QString> TransactionRecord::priceText() const
{
    if (!m_hasPriceText)
        return std::nullopt;
    return QString::fromUtf8(part(m_priceAt, m_createdAt));
}

std::optional<qint64> TransactionRecord::priceCentavos() const
{
    if (!m_hasPriceText)
        return std::nullopt;
    return Centavos::fromPriceText(part(m_priceAt, m_createdAt));
}

std::optional<qint64> TransactionRecord::number() const
{
    // Only the two id faults hide the number; a record with, say, a bad price still gives it.
    if (m_fault == Fault::PaymentId || m_fault == Fault::Reference)
        return std::nullopt;
    return m_id;
}

bool TransactionRecord::hasStatus(QByteArrayView status) const
{
    // Compares the UTF-8 bytes exactly, without building a QString; a missing or null status does
    // not match even an empty argument.
    return m_status == Kind::String && part(m_statusAt, m_priceAt) == status;
}

std::optional<QString> TransactionRecord::status() const
{
    if (m_status != Kind::String)
        return std::nullopt;
    return QString::fromUtf8(part(m_statusAt, m_priceAt));
}

std::optional<QString> TransactionRecord::createdAtText() const
{
    if (m_created != Kind::String)
        return std::nullopt;
    return QString::fromUtf8(part(m_createdAt, quint32(m_text.size())));
}

std::optional<qint64> TransactionRecord::createdAtMsecs() const
{
    return m_hasInstant ? std::optional<qint64>(m_createdMs) : std::nullopt;
}

Payment TransactionRecord::toPayment() const
{
    // This must come first: past it, m_id is known to be set and a price text to exist. The cases
    // that call throwNotText() need no break, as it never returns.
    switch (m_fault) {
    case Fault::None:
        break;
    case Fault::PaymentId:
        throw DataError(QStringLiteral("\"payment_id\" deveria ser um número inteiro"));
    case Fault::Reference:
        throw DataError(QStringLiteral("\"transaction_reference\" deveria ser um número"));
    case Fault::QrCode:
        throwNotText(QStringLiteral("qr_code_base64"));
    case Fault::Link:
        throwNotText(QStringLiteral("link_payment"));
    case Fault::Status:
        throwNotText(QStringLiteral("payment_status"));
    case Fault::Price:
        throw DataError(QStringLiteral("\"price\" deveria ser um número"));
    case Fault::CreatedAt:
        throwNotText(QStringLiteral("created_at"));
    }
    Payment payment;
    payment.id = m_id;
    if (m_link == Kind::String)
        payment.linkPayment = QString::fromUtf8(part(0, m_statusAt));
    payment.status = status();
    // This can still throw, for a price string that is not a number.
    payment.value = WordFormat::getFormatedMoney(QString::fromUtf8(part(m_priceAt, m_createdAt)));
    // Parsed again from the text because m_createdMs is a bare instant, while parse() also keeps
    // whether the time is UTC or local.
    if (const std::optional<QString> created = createdAtText())
        payment.createdAt = IsoDateTime::parse(*created);
    return payment;
}
