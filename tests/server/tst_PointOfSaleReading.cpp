// The point of sale's answer read into records gives what the decoded JSON gave: the same
// answer or none, the same fields of the point of sale, and for every charge the same
// Payment (or the same DataError), price, status and instant as its decoded object.
#include "PointOfSaleSamples.h"

#include "base/DataError.h"
#include "model/IsoDateTime.h"
#include "model/Payment.h"
#include "payments/PaymentHistory.h"
#include "server/PointOfSaleAnswer.h"
#include "server/PointOfSaleFastRead.h"
#include "server/ServerCall.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>

namespace {

QString paymentText(const std::function<Payment()> &make)
{
    try {
        const Payment p = make();
        return QStringLiteral("%1|%2|%3|%4|%5")
            .arg(p.id ? QString::number(*p.id) : QStringLiteral("-"), p.linkPayment.value_or(QStringLiteral("-")),
                 p.status.value_or(QStringLiteral("-")), p.value.value_or(QStringLiteral("-")),
                 p.createdAt ? p.createdAt->toString(Qt::ISODateWithMs) : QStringLiteral("-"));
    } catch (const DataError &error) {
        return QStringLiteral("DataError ") + error.message();
    }
}

QString numberText(double value)
{
    return std::isnan(value) ? QStringLiteral("NaN") : QString::number(value, 'g', 17);
}

QString instantText(std::optional<qint64> instant)
{
    return instant ? QString::number(*instant) : QStringLiteral("kept");
}

// The price as the value filter read it from a charge's decoded object: a number as it is,
// a text parsed as a number, NaN otherwise.
double decodedPrice(const QJsonObject &item)
{
    const QJsonValue price = item.value(QLatin1StringView("price"));
    if (price.isDouble())
        return price.toDouble();
    if (price.isString()) {
        bool ok = false;
        const double parsed = QLocale::c().toDouble(price.toString().trimmed(), &ok);
        if (ok)
            return parsed;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

// How a charge reads, from its decoded object as the filters and setPaymentModel read it...
QString described(const QJsonObject &item)
{
    const QJsonValue createdAt = item.value(QStringLiteral("created_at"));
    std::optional<qint64> instant;
    if (createdAt.isString()) {
        try {
            IsoInstants instants;
            instant = instants.msecsSinceEpoch(createdAt.toString());
        } catch (const DataError &) {
        }
    }
    const QJsonValue status = item.value(QStringLiteral("payment_status"));
    return QStringList{paymentText([&] { return Payment::setPaymentModel(item); }), numberText(decodedPrice(item)),
                       instantText(instant), status.isString() ? status.toString() : QStringLiteral("-")}
        .join(QLatin1Char(' '));
}

// ...and from its record.
QString described(const TransactionRecord &item)
{
    return QStringList{paymentText([&] { return Payment::setPaymentModel(item); }), numberText(transactionPrice(item)),
                       instantText(item.createdAtMsecs()), item.status().value_or(QStringLiteral("-"))}
        .join(QLatin1Char(' '));
}

RawReply reply(int status, const QByteArray &contentType, const QByteArray &body)
{
    RawReply raw;
    raw.answered = true;
    raw.statusCode = status;
    raw.contentType = contentType;
    raw.body = body;
    return raw;
}

} // namespace

class TestPointOfSaleReading : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsAsTheDecodedAnswer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        for (const PointOfSaleSample &sample : pointOfSaleSamples())
            QTest::newRow(sample.name) << sample.status << sample.contentType << sample.body;
    }

    void readsAsTheDecodedAnswer()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        const RawReply raw = reply(status, contentType, body);

        // What the decoded answer gave: the body, with a list of charges in its place as an
        // empty list, and the charges read from their objects.
        std::optional<HttpAnswer> expected = ServerCall::decode(raw);
        QStringList expectedItems;
        if (expected && expected->statusCode == 200 && expected->body.isObject()) {
            QJsonObject record = expected->body.toObject();
            const QJsonValue transactions = record.value(QStringLiteral("transactions"));
            if (transactions.isArray()) {
                for (const QJsonValue &item : transactions.toArray())
                    expectedItems << described(item.toObject());
                record.insert(QStringLiteral("transactions"), QJsonArray());
                expected->body = record;
            }
        }

        // An object that QJsonDocument reads is read by the fast reader itself, not by the
        // fallback that would hide a fault of its own; only where QJsonDocument is laxer than
        // JSON (a raw control character, an unknown escape, a subnormal number, a byte order
        // mark) is the fallback the reading.
        static const QSet<QByteArray> laxerThanJson = {"control character", "broken escape in a picture",
                                                       "subnormal number", "white space and byte order mark"};
        if (expected && expected->body.isObject() && status == 200 && ServerCall::isJsonContentType(contentType) &&
            QUtf8StringView(body).isValidUtf8() && !laxerThanJson.contains(QTest::currentDataTag())) {
            QByteArray padded = body;
            padded.reserve(body.size() + PointOfSaleFastRead::padding);
            QCOMPARE(int(PointOfSaleFastRead::read(padded, true).outcome), int(PointOfSaleFastRead::Outcome::Read));
        }

        for (const bool withItems : {true, false}) {
            const PointOfSaleAnswer read = readPointOfSale(raw, withItems);
            QVERIFY(!read.tooLarge);
            QCOMPARE(read.answer.has_value(), expected.has_value());
            if (!expected)
                continue;
            QCOMPARE(read.answer->statusCode, expected->statusCode);
            QCOMPARE(read.answer->body, expected->body);
            QStringList items;
            if (read.items)
                for (const TransactionRecord &item : *read.items)
                    items << described(item);
            QCOMPARE(items, withItems ? expectedItems : QStringList());
        }
    }
};

QTEST_GUILESS_MAIN(TestPointOfSaleReading)
#include "tst_PointOfSaleReading.moc"
