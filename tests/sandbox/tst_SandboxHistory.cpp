// A generated history over real TLS: the first answer is the whole history, announced with its
// length, and its QR pictures are real codes of each charge's own payment text.
#include "sandbox/BrCode.h"
#include "sandbox/QrImage.h"
#include "sandbox/SandboxServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTest>

using namespace sandbox;

namespace {

// Starts a server with a generated history, fetches it as a client would and checks the answer
// from the outside in: status and length, the JSON and its keys, then the charges one by one, with
// a sample of their pictures decoded. fetch() does one blocking request and returns plain values,
// so the test reads as a straight sequence. The count sets the ids as well: 2000 charges run from
// 1001 to 3000.
constexpr int Charges = 2000;

struct Reply {
    int status = 0;
    QByteArray contentLength;
    QByteArray body;
};

// Runs the event loop until the reply finishes or 30 seconds pass, then copies what the test needs
// and hands the reply to deleteLater(). Only the given certificate is trusted, so a server showing
// an unrelated one fails the handshake. With no answer the status is 0, because an unset attribute
// converts to 0.
Reply fetch(QNetworkAccessManager &manager, const QSslCertificate &trusted, const QUrl &url,
            const QByteArray &method = "GET") // GET or HEAD
{
    QNetworkRequest request(url);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates({trusted});
    request.setSslConfiguration(tls);
    QNetworkReply *reply = method == "HEAD" ? manager.head(request) : manager.get(request);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // A reply that is already finished emits no further signal, and waiting would last the full 30
    // seconds.
    if (!reply->isFinished())
        finished.wait(30000);
    Reply result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.contentLength = reply->rawHeader("Content-Length");
    result.body = reply->readAll();
    reply->deleteLater();
    return result;
}

} // namespace

class TestSandboxHistory : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstAnswerHoldsTheWholeHistory()
    {
        SandboxOptions options;
        options.generatedHistory = Charges;
        SandboxHost host(options);
        QVERIFY(host.start());
        // Paid while its item may still be being written: the answer shows it paid.
        const qint64 paidAtOnce = 1001 + Charges / 2;
        QVERIFY(host.markPaid(paidAtOnce));

        QNetworkAccessManager manager;
        const QUrl url(host.baseUrl().toString() + QStringLiteral("/api/get-point-of-sale?access_code=PADARIA123"));
        const Reply first = fetch(manager, host.certificate(), url);
        QCOMPARE(first.status, 200);
        QCOMPARE(first.contentLength, QByteArray::number(first.body.size()));
        QJsonParseError error;
        const QJsonObject body = QJsonDocument::fromJson(first.body, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        // keys() comes sorted, so the list is compared in alphabetical order and an extra key
        // fails too.
        QCOMPARE(body.keys(), QStringList({QStringLiteral("customer_logo"), QStringLiteral("fantasy_name"),
                                           QStringLiteral("point_of_sales_name"), QStringLiteral("transactions")}));
        const QJsonArray transactions = body.value(QStringLiteral("transactions")).toArray();
        QCOMPARE(transactions.size(), Charges);

        for (int i = 0; i < Charges; ++i) {
            const QJsonObject item = transactions.at(i).toObject();
            // An item may carry a numeric payment_id or else a transaction_reference in text. Text
            // that is no number becomes 0 and fails the comparison below.
            const qint64 id = item.contains(QStringLiteral("payment_id"))
                                  ? item.value(QStringLiteral("payment_id")).toInteger()
                                  : item.value(QStringLiteral("transaction_reference")).toString().toLongLong();
            QCOMPARE(id, 1001 + i); // every charge, oldest first
            if (id == paidAtOnce)
                QCOMPARE(item.value(QStringLiteral("payment_status")).toString(), QStringLiteral("approved"));
            // Decodes 22 of the 2000 pictures: indexes 0, 97 and so on up to 1940, and index 1000
            // for the charge paid at once.
            if (i % 97 != 0 && id != paidAtOnce)
                continue;
            // A sample of the pictures: each the QR code of its own charge's BR Code.
            const auto code = QrImage::decode(
                QByteArray::fromBase64(item.value(QStringLiteral("qr_code_base64")).toString().toLatin1()));
            QVERIFY2(code, qPrintable(QStringLiteral("charge %1").arg(id)));
            QVERIFY(BrCode::hasValidCrc(*code));
            const auto fields = BrCode::topLevelFields(*code);
            QVERIFY(fields);
            // The txid is TARVO and the id padded to 12 digits, 17 characters in all: charge 1001
            // gives 0517TARVO000000001001.
            QCOMPARE(fields->value("62"),
                     "0517" + QStringLiteral("TARVO%1").arg(id, 12, 10, QLatin1Char('0')).toLatin1());
            // The price may be a JSON string or a number; both are compared as numbers with the
            // amount inside the code.
            const QJsonValue price = item.value(QStringLiteral("price"));
            QCOMPARE(fields->value("54").toDouble(), price.isString() ? price.toString().toDouble() : price.toDouble());
        }

        // HEAD announces the same length; the next answer is the same bytes.
        const Reply head = fetch(manager, host.certificate(), url, "HEAD");
        QCOMPARE(head.status, 200);
        QCOMPARE(head.contentLength, first.contentLength);
        QVERIFY(head.body.isEmpty());
        QCOMPARE(fetch(manager, host.certificate(), url).body, first.body);
    }
};

QTEST_GUILESS_MAIN(TestSandboxHistory)
#include "tst_SandboxHistory.moc"
