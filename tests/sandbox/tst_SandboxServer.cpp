// The sandbox payment server over real TLS on 127.0.0.1: the three endpoints the app calls, the
// payer page, bad input, scripted faults and request recording.
#include "sandbox/SandboxServer.h"
#include "sandbox/BrCode.h"
#include "sandbox/QrImage.h"
#include "sandbox/SandboxQuery.h"
#include "sandbox/DemoData.h"
#include "sandbox/SandboxStore.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTest>

#include <atomic>
#include <memory>

using namespace sandbox;

namespace {

// These names repeat access codes the demo data seeds. Matching is exact: "padaria123" is answered
// with 401, so the upper case matters.
const QString Padaria = QStringLiteral("PADARIA123");
const QString Mercado = QStringLiteral("MERCADO456");
// Chosen for what form encoding does to it: a bare "&" would end the parameter, a bare "+" would
// read as a space, and the accents need UTF-8.
const QString Cafe = QStringLiteral("café & pão+1=2");
const QString Feira = QStringLiteral("FEIRA789");

// Form encoding as the app's client writes a query component: UTF-8 percent-encoding, space as "+".
QByteArray formEncode(const QString &text)
{
    // The order is what makes this reversible. A literal plus has already become "%2B" when spaces
    // turn into "+", so "a b+c" goes through "a%20b%2Bc" to "a+b%2Bc" and decodes back to the same
    // text.
    return QUrl::toPercentEncoding(text).replace("%20", "+");
}

// A copy of everything the tests look at, so it stays usable after the reply object is gone.
struct Answer {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    // Stays 0 when no HTTP response arrived, as with a dropped connection or a failed handshake.
    // Those tests check for 0 beside the network error.
    int status = 0;
    QByteArray contentType;
    // Needed beside contentType because a missing header and an empty one both read as an empty
    // byte array.
    bool hasContentType = false;
    QByteArray body;
    QUrl finalUrl;

    // A body that is not a JSON object gives an empty object instead of a failure, so lookups in
    // it yield undefined values. Tests that care must check for a key or its type.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// A client that trusts exactly the sandbox's certificate, as the app does.
class Client {
public:
    // With trust set to false the certificate is ignored and the system's default authorities stay
    // in force, which do not know the sandbox. With true, the list is replaced and not extended,
    // so no other issuer is accepted.
    explicit Client(const QSslCertificate &trusted, bool trust = true)
    {
        m_ssl = QSslConfiguration::defaultConfiguration();
        if (trust)
            m_ssl.setCaCertificates({trusted});
    }

    // Sends without waiting, which lets a test have several requests under way at once. The reply
    // belongs to m_nam until it is passed to finish(), which reads it and schedules its deletion.
    QNetworkReply *start(const QUrl &base, const QByteArray &method, const QByteArray &pathAndQuery,
                         const QByteArray &body = {}, const QList<QPair<QByteArray, QByteArray>> &headers = {})
    {
        // The parts are joined as encoded bytes, so the caller decides the escaping and a
        // deliberately odd query is not re-encoded. The path must bring its own leading slash.
        // Strict mode keeps QUrl from repairing malformed input on the way.
        QNetworkRequest request(QUrl::fromEncoded(base.toEncoded() + pathAndQuery, QUrl::StrictMode));
        request.setSslConfiguration(m_ssl);
        request.setRawHeader("Accept", "application/json");
        // Applied after Accept, so a caller can override that default by passing a header of the
        // same name.
        for (const auto &[name, value] : headers)
            request.setRawHeader(name, value);
        // One call for every verb, which is what lets the tests send PUT and DELETE with or
        // without a body.
        return m_nam.sendCustomRequest(request, method, body);
    }

    // Waits for the reply if it is still running and turns it into an Answer. The pointer must not
    // be used after this call, since the reply is deleted once the event loop gets to it.
    static Answer finish(QNetworkReply *reply)
    {
        // A reply that is already finished will not emit the signal again, so waiting for it would
        // cost the full 20 seconds. This matters with parallel requests: while one is awaited, the
        // event loop runs and others finish too.
        if (!reply->isFinished()) {
            QSignalSpy done(reply, &QNetworkReply::finished);
            done.wait(20000);
        }
        Answer answer;
        answer.error = reply->error();
        // Without a response the attribute is an invalid variant, which converts to 0.
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.hasContentType = reply->hasRawHeader("Content-Type");
        answer.contentType = reply->rawHeader("Content-Type");
        answer.body = reply->readAll();
        answer.finalUrl = reply->url();
        reply->deleteLater();
        return answer;
    }

    // The blocking form of start() and finish(). It runs an event loop while it waits, so other
    // replies of this thread keep progressing.
    Answer send(const QUrl &base, const QByteArray &method, const QByteArray &pathAndQuery, const QByteArray &body = {},
                const QList<QPair<QByteArray, QByteArray>> &headers = {})
    {
        return finish(start(base, method, pathAndQuery, body, headers));
    }

    QNetworkAccessManager &nam() { return m_nam; }

private:
    // Owns the replies and keeps its own connection cache, so two Client objects do not share a
    // connection and destroying one ends its outstanding requests.
    QNetworkAccessManager m_nam;
    QSslConfiguration m_ssl;
};

// An adjustable "now" for the server, readable from its thread.
struct TestClock {
    // Shared, so the function handed to the server stays valid even if this object goes first, and
    // atomic, because the test moves the time while the server's thread reads it. The start is
    // 2023-06-01 12:00 UTC, which a created charge must show to the second.
    std::shared_ptr<std::atomic<qint64>> msecs =
        std::make_shared<std::atomic<qint64>>(QDateTime(QDate(2023, 6, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch());
    std::function<QDateTime()> function() const
    {
        // Captures the shared pointer by value and not the object itself, so the function does not
        // depend on this struct's lifetime.
        return [m = msecs] { return QDateTime::fromMSecsSinceEpoch(m->load(), Qt::UTC); };
    }
    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(msecs->load(), Qt::UTC); }
    // Widened before multiplying: a year is 31,536,000 seconds, and a thousand times that no
    // longer fits in 32 bits.
    void advance(int seconds) { *msecs += qint64(seconds) * 1000; }
};

// A missing or mistyped "transactions" gives an empty array here, so an emptiness test alone does
// not prove that the key exists. pointOfSaleAnswer() checks the type separately for that reason.
QJsonArray transactionsOf(const Answer &answer)
{
    return answer.json().value(QStringLiteral("transactions")).toArray();
}

// Checks that "message" is a string with some text in it. The wording and the language are not
// examined.
bool isPortugueseMessage(const QJsonObject &body)
{
    return body.value(QStringLiteral("message")).isString() &&
           !body.value(QStringLiteral("message")).toString().isEmpty();
}

} // namespace

// Drives a real SandboxHost through a real TLS client, one fresh pair per test and per data row,
// so ids, charges, scripts and recorded requests do not leak between cases and exact counts can be
// checked. Time comes from m_clock unless a test supplies its own, so it only moves when a test
// advances it. The _data functions run before init() and therefore must not touch the host or the
// client.
class TestSandboxServer : public QObject {
    Q_OBJECT

    std::unique_ptr<TestClock> m_clock;
    std::unique_ptr<SandboxHost> m_host;
    std::unique_ptr<Client> m_client;

    // Called by init() with default options and again by tests that need other ones; the second
    // call throws away the first host with all its data. Calls to m_clock afterwards act on the
    // new host.
    void startHost(SandboxOptions options = {})
    {
        // The client goes first so that its connections are closed before the server they lead to.
        // The old clock is replaced only once the host that reads it is gone.
        m_client.reset();
        m_host.reset();
        m_clock = std::make_unique<TestClock>();
        // A clock supplied by the caller wins; m_clock then exists but has no effect on the
        // server.
        if (!options.clock)
            options.clock = m_clock->function();
        m_host = std::make_unique<SandboxHost>(options);
        QVERIFY(m_host->start());
        // Has to come after start(), because each start makes a new certificate and the client
        // accepts only that one.
        m_client = std::make_unique<Client>(m_host->certificate());
    }
    Answer get(const QByteArray &pathAndQuery) { return m_client->send(m_host->baseUrl(), "GET", pathAndQuery); }
    Answer post(const QByteArray &pathAndQuery) { return m_client->send(m_host->baseUrl(), "POST", pathAndQuery); }
    // The value is the amount in centavos, put into the query exactly as given: "150" means R$
    // 1,50. Keeping it as bytes lets tests send forms such as "005" that a number would lose.
    Answer createCharge(const QByteArray &value, const QString &code = Padaria)
    {
        return post("/api/pix-app?value=" + value + "&access_code=" + formEncode(code));
    }

private Q_SLOTS:
    void init() { startHost(); }
    void cleanup()
    {
        m_client.reset();
        m_host.reset();
    }

    // The "present" column keeps two cases apart that both have an empty text: "c&d=1" contains
    // the key with no value, while "cc=1" does not contain it.
    void queryDecoding_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("present");
        QTest::newRow("plus is a space, %2B a plus") << QByteArray("c=a+b%2Bc") << "c"
                                                     << "a b+c" << true;
        QTest::newRow("encoded delimiters") << QByteArray("c=x%26y%3Dz&d=1") << "c"
                                            << "x&y=z" << true;
        QTest::newRow("UTF-8") << QByteArray("c=caf%C3%A9") << "c" << QStringLiteral("café") << true;
        QTest::newRow("first of two wins") << QByteArray("c=1&c=2") << "c"
                                           << "1" << true;
        QTest::newRow("key without value") << QByteArray("c&d=1") << "c"
                                           << "" << true;
        // Keys are decoded before they are compared: "%5F" is the underscore in "access_code".
        QTest::newRow("encoded key") << QByteArray("access%5Fcode=9") << "access_code"
                                     << "9" << true;
        // Guards against matching on a prefix, since "cc" starts with the wanted key.
        QTest::newRow("absent") << QByteArray("cc=1") << "c"
                                << "" << false;
        // The byte FF cannot occur in UTF-8. It decodes to the replacement character instead of
        // failing, so a broken access code later counts as an unknown one.
        QTest::newRow("bad UTF-8 becomes a replacement")
            << QByteArray("c=%FF") << "c" << QStringLiteral("\uFFFD") << true;
        QTest::newRow("stray percent kept") << QByteArray("c=100%") << "c"
                                            << "100%" << true;
    }
    void queryDecoding()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QFETCH(bool, present);
        const auto value = SandboxQuery(raw).value(key);
        QCOMPARE(value.has_value(), present);
        // The optional may be empty here, and reading it then would be undefined behaviour.
        if (present)
            QCOMPARE(*value, expected);
    }

    void pointOfSaleAnswer()
    {
        const Answer answer = get("/api/get-point-of-sale?access_code=" + formEncode(Mercado));
        QCOMPARE(answer.error, QNetworkReply::NoError);
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.contentType, QByteArray("application/json; charset=utf-8"));
        const QJsonObject body = answer.json();
        QCOMPARE(body.value("point_of_sales_name").toString(), QStringLiteral("Mercadinho São João Ltda"));
        QCOMPARE(body.value("fantasy_name").toString(), QStringLiteral("Mercadinho São João"));
        // Checked before the emptiness test, because toArray() also returns an empty array when
        // the key is missing.
        QVERIFY(body.value("transactions").isArray());
        QVERIFY(body.value("transactions").toArray().isEmpty());

        // The logo is served by the sandbox itself, over the same trusted HTTPS.
        const QUrl logo(body.value("customer_logo").toString());
        QCOMPARE(logo.scheme(), QStringLiteral("https"));
        QCOMPARE(logo.host(), QStringLiteral("127.0.0.1"));
        // The link must carry the port of this running host; a second host started beside it gets
        // a different one.
        QCOMPARE(logo.port(), int(m_host->port()));
        // Only the path is passed on, as get() puts the base address in front again. The checks
        // above are what tie the link's own scheme, host and port to this server.
        const Answer png = get(logo.path().toUtf8());
        QCOMPARE(png.status, 200);
        QCOMPARE(png.contentType, QByteArray("image/png"));
        QImage picture;
        QVERIFY(picture.loadFromData(png.body, "PNG"));
        QVERIFY(picture.width() >= 64);

        // Logos that are no web address reach the app as they are.
        QCOMPARE(get("/api/get-point-of-sale?access_code=" + formEncode(Cafe)).json().value("customer_logo"),
                 QJsonValue(QString()));
        // Compared as a JSON value and not as text: a missing key would be undefined, which equals
        // neither this string nor the empty one expected above.
        QCOMPARE(get("/api/get-point-of-sale?access_code=" + formEncode(Feira)).json().value("customer_logo"),
                 QJsonValue(QStringLiteral("logo-feira.png")));
    }

    // The code "café & pão+1=2" only matches when "&", "+", "=", the space and the accents all
    // survive the trip.
    void accessCodeWithReservedCharacters_data()
    {
        // The 200 rows are different spellings of the same code, and the 401 rows each lose one
        // character on the way. The recorded query is compared too, which shows what was really
        // sent in each case.
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("arrives"); // the query as recorded
        const QByteArray formEncoded = "access_code=" + formEncode(Cafe);
        QTest::newRow("form-encoded, space as +") << formEncoded << 200 << formEncoded;
        const QByteArray spaces = "access_code=" + QUrl::toPercentEncoding(Cafe);
        QTest::newRow("space as %20") << spaces << 200 << spaces;
        // The one row whose recorded query differs from its input: QUrl writes the hex digits of
        // escapes in upper case, so "%c3" is sent as "%C3". The decoded code is the same.
        QTest::newRow("lower-case hex") << QByteArray("access_code=caf%c3%a9+%26+p%c3%a3o%2b1%3d2") << 200
                                        << QByteArray("access_code=caf%C3%A9+%26+p%C3%A3o%2B1%3D2");
        // Decodes to "café & pão 1=2", with a space where the plus belongs, and no point of sale
        // has that code.
        const QByteArray plus = "access_code=caf%C3%A9+%26+p%C3%A3o+1%3D2";
        QTest::newRow("+ left unencoded reads as a space") << plus << 401 << plus;
        // The parameter ends at the bare "&", so the server sees "café " with a trailing space and
        // takes the rest as a separate parameter.
        const QByteArray ampersand = "access_code=caf%C3%A9+&+p%C3%A3o%2B1%3D2";
        QTest::newRow("& left unencoded splits the parameter") << ampersand << 401 << ampersand;
        // E9 and E3 are é and ã in Latin-1, but neither is valid UTF-8 in front of the bytes that
        // follow it here.
        const QByteArray latin1 = "access_code=caf%E9+%26+p%E3o%2B1%3D2";
        QTest::newRow("Latin-1 instead of UTF-8") << latin1 << 401 << latin1;
    }
    void accessCodeWithReservedCharacters()
    {
        QFETCH(QByteArray, query);
        QFETCH(int, status);
        QFETCH(QByteArray, arrives);
        const Answer answer = get("/api/get-point-of-sale?" + query);
        QCOMPARE(answer.status, status);
        if (status == 200)
            QCOMPARE(answer.json().value("fantasy_name").toString(), QStringLiteral("Café & Pão"));
        const QList<ReceivedRequest> received = m_host->receivedRequests();
        // Exactly one, because init() gave this row its own host and nothing else has been asked
        // of it.
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().rawQuery, arrives);
    }

    // Walks the whole seeded history once. Inside the loop each item is checked on its own and the
    // variants met are collected; after the loop the sets must be complete, so the test also fails
    // if the data stops covering a form.
    void seededHistoryHasEveryFormTheAppReads()
    {
        const Answer answer = get("/api/get-point-of-sale?access_code=" + formEncode(Padaria));
        QCOMPARE(answer.status, 200);
        const QJsonArray transactions = transactionsOf(answer);
        QVERIFY(transactions.size() >= 30);

        // Each pattern is anchored at both ends, so a date matches at most one form and cannot be
        // counted twice.
        static const QList<QPair<QString, QRegularExpression>> dateForms = {
            {"utc", QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{6}Z$")},
            {"naive", QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")},
            {"+03:00", QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\+03:00$")},
            {"-03:00", QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d-03:00$")},
            {"date", QRegularExpression("^\\d{4}-\\d\\d-\\d\\d$")},
        };
        QSet<QString> formsSeen, statusesSeen, priceKinds;
        int referenceOnly = 0;
        QDateTime previous;
        QDateTime oldest, newest;
        const QDateTime now = m_clock->now();
        for (const QJsonValue &value : transactions) {
            const QJsonObject item = value.toObject();
            // The id: a JSON integer, or only a digit-string reference.
            qint64 id = 0;
            // The two kinds of id exclude each other: an item with a numeric payment_id must not
            // carry a reference as well.
            if (item.contains("payment_id")) {
                QVERIFY(!item.contains("transaction_reference"));
                QVERIFY(item.value("payment_id").isDouble());
                id = item.value("payment_id").toInteger();
            } else {
                const QString reference = item.value("transaction_reference").toString();
                QVERIFY(QRegularExpression("^\\d+$").match(reference).hasMatch());
                // The reference holds the same kind of id in text form, so the payment link below
                // can be checked alike for both kinds.
                id = reference.toLongLong();
                ++referenceOnly;
            }
            const QString status = item.value("payment_status").toString();
            QVERIFY2(QSet<QString>({"approved", "pending", "canceled"}).contains(status), qPrintable(status));
            statusesSeen.insert(status);

            const QJsonValue price = item.value("price");
            QVERIFY(price.isDouble() || price.isString());
            priceKinds.insert(price.isDouble() ? "number" : "text");
            bool numeric = true;
            const double reais = price.isDouble() ? price.toDouble() : price.toString().toDouble(&numeric);
            QVERIFY(numeric && reais > 0);

            const QString createdAt = item.value("created_at").toString();
            QDateTime when;
            for (const auto &[form, pattern] : dateForms) {
                if (pattern.match(createdAt).hasMatch()) {
                    formsSeen.insert(form);
                    // The naive form has a space where ISO has a "T", so it gets its own pattern.
                    // Qt's ISO parser takes the others: with Z, an offset, a fraction or just the
                    // date.
                    when = form == "naive" ? QDateTime::fromString(createdAt, "yyyy-MM-dd HH:mm:ss")
                                           : QDateTime::fromString(createdAt, Qt::ISODateWithMs);
                }
            }
            // A date that matches none of the listed forms leaves this invalid, so an unexpected
            // format fails here and shows its text.
            QVERIFY2(when.isValid(), qPrintable(createdAt));
            QVERIFY2(!previous.isValid() || previous <= when, "transactions come oldest first");
            previous = when;
            // Since the order is checked just above, the first item is the oldest and the latest
            // one seen is the newest; no comparison is needed.
            if (!oldest.isValid())
                oldest = when;
            newest = when;

            QCOMPARE(item.value("link_payment").toString(),
                     m_host->baseUrl().toString() + QStringLiteral("/pay/%1").arg(id));
            // The QR picture carries a valid BR Code for this price.
            const auto code =
                QrImage::decode(QByteArray::fromBase64(item.value("qr_code_base64").toString().toLatin1()));
            // Must pass before the lines below dereference the decoded text.
            QVERIFY(code);
            QVERIFY(BrCode::hasValidCrc(*code));
            // Field 54 of a BR Code is the amount. Comparing it with the price ties the picture to
            // this very item, whether the price came as a number or as text.
            QCOMPARE(BrCode::topLevelFields(*code)->value("54").toDouble(), reais);
        }
        // Without these totals the loop would be content with a history in which every item looked
        // the same.
        QCOMPARE(formsSeen.size(), dateForms.size());
        QCOMPARE(statusesSeen.size(), 3);
        QCOMPARE(priceKinds.size(), 2);
        QVERIFY(referenceOnly > 0);
        // Relative to the injected "now": the history spans recent months and nothing lies ahead.
        QVERIFY(newest <= now);
        // Together these limits place the newest item within the last 14 days and the oldest
        // between 120 and 190 days back.
        QVERIFY(newest >= now.addDays(-14));
        QVERIFY(oldest <= now.addDays(-120));
        QVERIFY(oldest >= now.addDays(-190));
    }

    void generatedHistoryOfAnySize()
    {
        SandboxOptions options;
        // Takes the place of the usual Padaria history and is not added to it, hence exactly 250
        // below.
        options.generatedHistory = 250;
        startHost(options);
        const QJsonArray transactions =
            transactionsOf(get("/api/get-point-of-sale?access_code=" + formEncode(Padaria)));
        QCOMPARE(transactions.size(), 250);
        // The other points of sale keep their usual data.
        QVERIFY(transactionsOf(get("/api/get-point-of-sale?access_code=" + formEncode(Mercado))).isEmpty());
    }

    // Works on the store directly, without server or network, so the two ways of producing the
    // answer can be compared byte for byte at chosen times.
    void pointOfSaleTextIsTheObjectWritten()
    {
        // The answer is assembled from items written once; it must stay the object's own bytes,
        // also after a charge changes status (paid at once, paid by the clock, canceled).
        const QDateTime start(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC);
        // The 30 is the delay in seconds after which a charge counts as paid, which the check at
        // 31 seconds relies on.
        SandboxStore store(30);
        DemoData::seed(store, start, 40);
        store.setBaseUrl(QUrl(QStringLiteral("https://127.0.0.1:1")));
        const qint64 paidNow = store.createCharge(Padaria, 1250, start).id;
        store.createCharge(Padaria, 990, start); // paid by the clock below
        // Compares the assembled text with Qt's compact output of the object for every demo code.
        // Qt writes object keys in sorted order, so the assembled text has to keep to that order,
        // along with Qt's spacing and escaping.
        auto check = [&store](const QDateTime &now) {
            for (const auto &[code, description] : SandboxServer::demoAccessCodes()) {
                const std::optional<QByteArray> text = store.pointOfSaleJsonText(code, now);
                const std::optional<QJsonObject> object = store.pointOfSaleJson(code, now);
                QVERIFY2(text && object, qPrintable(code));
                QCOMPARE(*text, QJsonDocument(*object).toJson(QJsonDocument::Compact));
            }
        };
        // The three rounds go from both charges pending, to one paid by hand, to the other paid by
        // time. Text kept from an earlier round would differ from the object in a later one.
        check(start);
        QCOMPARE(store.markPaid(paidNow), SandboxStore::PayResult::Paid);
        check(start);
        check(start.addSecs(31));
        // An unknown code gives no text at all, as opposed to the text of an empty object.
        QVERIFY(!store.pointOfSaleJsonText(QStringLiteral("NINGUEM"), start));
    }

    // Follows one charge from creation to payment and checks it from each side: the creation
    // answer, the QR picture, the status endpoint and the history. A second charge is then paid
    // through the host object instead of over HTTP.
    void createChargeAndPayIt()
    {
        const Answer first = createCharge("150");
        QCOMPARE(first.status, 200);
        QCOMPARE(first.contentType, QByteArray("application/json; charset=utf-8"));
        const QJsonObject body = first.json();
        QVERIFY(body.value("payment_id").isDouble());
        const qint64 id = body.value("payment_id").toInteger();
        QVERIFY(!body.contains("error"));
        QCOMPARE(body.value("link_payment").toString(),
                 m_host->baseUrl().toString() + QStringLiteral("/pay/%1").arg(id));

        const auto code = QrImage::decode(QByteArray::fromBase64(body.value("qr_code_base64").toString().toLatin1()));
        QVERIFY(code);
        QVERIFY(BrCode::hasValidCrc(*code));
        const auto fields = BrCode::topLevelFields(*code);
        QVERIFY(fields);
        QCOMPARE(fields->value("01"), QByteArray("12"));
        // Read from the left: sub-field 00, length 14, the 14 characters of "br.gov.bcb.pix", and
        // then the start of sub-field 01.
        QVERIFY(fields->value("26").startsWith("0014br.gov.bcb.pix01"));
        // The 150 centavos sent become reais with a dot and two decimals, not the comma used in
        // text for people.
        QCOMPARE(fields->value("54"), QByteArray("1.50"));
        // The name inside the code is plain ASCII, so the accents of the shown name are dropped.
        QCOMPARE(fields->value("59"), QByteArray("Padaria Pao Dourado"));
        // Sub-field 05, two digits for its length, then 1 to 25 letters or digits and nothing
        // else.
        QVERIFY(QRegularExpression("^05\\d\\d[A-Za-z0-9]{1,25}$")
                    .match(QString::fromLatin1(fields->value("62")))
                    .hasMatch());

        // Ids grow.
        const qint64 second = createCharge("1").json().value("payment_id").toInteger();
        QVERIFY(second > id);

        // Pending until paid; the history shows it last, in UTC "Z" form.
        QCOMPARE(get("/api/verify-transaction?payment_id=" + QByteArray::number(id)).json(),
                 QJsonObject({{"status", false}}));
        QJsonArray history = transactionsOf(get("/api/get-point-of-sale?access_code=" + formEncode(Padaria)));
        // The second to last place, because the charge created just above for the id comparison
        // now stands behind it. A further charge added before this line would shift the index.
        const QJsonObject last = history.at(history.size() - 2).toObject();
        QCOMPARE(last.value("payment_id").toInteger(), id);
        QCOMPARE(last.value("payment_status").toString(), QStringLiteral("pending"));
        QCOMPARE(last.value("price").toDouble(), 1.5);
        // Can be compared as fixed text because the injected clock has not been moved since the
        // host started.
        QCOMPARE(last.value("created_at").toString(), QStringLiteral("2023-06-01T12:00:00.000000Z"));

        const Answer paid = post("/sandbox/pay?payment_id=" + QByteArray::number(id));
        QCOMPARE(paid.status, 200);
        QCOMPARE(get("/api/verify-transaction?payment_id=" + QByteArray::number(id)).json(),
                 QJsonObject({{"status", true}}));
        // Fetched again, since the array held from before is a copy that a later payment does not
        // change.
        history = transactionsOf(get("/api/get-point-of-sale?access_code=" + formEncode(Padaria)));
        QCOMPARE(history.at(history.size() - 2).toObject().value("payment_status").toString(),
                 QStringLiteral("approved"));

        // The C++ side pays the same way.
        QVERIFY(m_host->markPaid(second));
        QCOMPARE(get("/api/verify-transaction?payment_id=" + QByteArray::number(second)).json().value("status"),
                 QJsonValue(true));
        // An id that does not exist is reported as false.
        QVERIFY(!m_host->markPaid(987654321));
    }

    void payerPage()
    {
        // The 123456 centavos must appear on the page as R$ 1.234,56, which covers both the
        // thousands point and the decimal comma. The Cafe code is used because its merchant name
        // contains an "&".
        const qint64 id = createCharge("123456", Cafe).json().value("payment_id").toInteger();
        const QByteArray path = "/pay/" + QByteArray::number(id);
        const Answer page = get(path);
        QCOMPARE(page.status, 200);
        QCOMPARE(page.contentType, QByteArray("text/html; charset=utf-8"));
        const QString html = QString::fromUtf8(page.body);
        QVERIFY(html.contains(QStringLiteral("Simular pagamento")));
        QVERIFY(html.contains(QStringLiteral("R$ 1.234,56")));
        QVERIFY(html.contains(QStringLiteral("data:image/png;base64,")));
        // Shown names are escaped: the merchant's "&" arrives as an entity.
        QVERIFY(html.contains(QStringLiteral("Café &amp; Pão")));
        // The raw form must be absent as well; finding the escaped one would not rule out a
        // second, unescaped place.
        QVERIFY(!html.contains(QStringLiteral("Café & Pão")));
        QVERIFY(html.contains(QStringLiteral("Cafe &amp; Pao"))); // inside the copy-and-paste code

        // The button posts to the page, which then shows the payment confirmed.
        const Answer afterPost = m_client->send(m_host->baseUrl(), "POST", path);
        QCOMPARE(afterPost.status, 200);
        QVERIFY(QString::fromUtf8(afterPost.body).contains(QStringLiteral("Pagamento confirmado")));
        QVERIFY(!QString::fromUtf8(afterPost.body).contains(QStringLiteral("Simular pagamento")));
        QCOMPARE(get("/api/verify-transaction?payment_id=" + QByteArray::number(id)).json().value("status"),
                 QJsonValue(true));

        QCOMPARE(get("/pay/999999").status, 404);
        // The escapes decode to a script tag, which is no charge number. The page must be a 404,
        // and the next line makes sure the tag is not echoed as markup.
        QCOMPARE(get("/pay/%3Cscript%3E").status, 404);
        QVERIFY(!get("/pay/%3Cscript%3E").body.contains("<script>"));
    }

    void autoPayFollowsTheInjectedClock()
    {
        SandboxOptions options;
        // Only a host started with this option pays by itself, so the one from init() has to be
        // replaced.
        options.autoPayAfterSeconds = 20;
        startHost(options);
        const qint64 id = createCharge("500").json().value("payment_id").toInteger();
        const QByteArray verify = "/api/verify-transaction?payment_id=" + QByteArray::number(id);
        QCOMPARE(get(verify).json().value("status"), QJsonValue(false));
        // Tests the limit from both sides: 19 seconds is still unpaid, and one more makes exactly
        // 20, which already counts as paid.
        m_clock->advance(19);
        QCOMPARE(get(verify).json().value("status"), QJsonValue(false));
        m_clock->advance(1);
        // Checked lazily by whichever request looks first: here the history.
        const QJsonArray history = transactionsOf(get("/api/get-point-of-sale?access_code=" + formEncode(Padaria)));
        // Here the new charge really is the last item, as no other was created after it.
        QCOMPARE(history.last().toObject().value("payment_status").toString(), QStringLiteral("approved"));
        QCOMPARE(get(verify).json().value("status"), QJsonValue(true));

        // Seeded charges are history, not new charges: they stay pending however late it gets.
        m_clock->advance(365 * 24 * 3600);
        // Looks through the list fetched before the jump in time for a seeded charge that was
        // pending then, and asks for its status now. Only items with a numeric payment_id are
        // considered, and the first one is enough.
        for (const QJsonValue &item : history) {
            if (item.toObject().value("payment_status").toString() == QLatin1String("pending") &&
                item.toObject().contains("payment_id")) {
                const QByteArray other = QByteArray::number(item.toObject().value("payment_id").toInteger());
                QCOMPARE(get("/api/verify-transaction?payment_id=" + other).json().value("status"), QJsonValue(false));
                break;
            }
        }
    }

    void autoPayIsOffByDefault()
    {
        const qint64 id = createCharge("500").json().value("payment_id").toInteger();
        // Thirty days with no option set: without a delay configured, no amount of time pays a
        // charge.
        m_clock->advance(30 * 24 * 3600);
        QCOMPARE(get("/api/verify-transaction?payment_id=" + QByteArray::number(id)).json().value("status"),
                 QJsonValue(false));
    }

    void overTheLimitIsARefusalTheAppShows_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("refused");
        // The limit itself is still allowed: 10,000,000 centavos are R$ 100.000,00, and 10,000,001
        // is the first amount refused.
        QTest::newRow("R$ 100.000,00 exactly") << QByteArray("10000000") << false;
        QTest::newRow("one centavo more") << QByteArray("10000001") << true;
        QTest::newRow("fifteen digits") << QByteArray("999999999999999") << true;
        // Amounts under one real are padded to three digits, and this padding is accepted. Other
        // leading zeros, such as "01" or "0150", are answered with 400 in the bad input test.
        QTest::newRow("five centavos as the app writes them") << QByteArray("005") << false;
        QTest::newRow("fifty centavos as the app writes them") << QByteArray("050") << false;
    }
    void overTheLimitIsARefusalTheAppShows()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, refused);
        const Answer answer = createCharge(value);
        // A refusal is also a 200. The client has to look at "error" in the body to tell it from a
        // created charge, and no payment_id may come with it.
        QCOMPARE(answer.status, 200);
        const QJsonObject body = answer.json();
        if (refused) {
            QCOMPARE(body.value("error"), QJsonValue(true));
            QVERIFY(body.value("message").toString().contains(QStringLiteral("R$ 100.000,00")));
            QVERIFY(!body.contains("payment_id"));
        } else {
            QVERIFY(!body.contains("error"));
            QVERIFY(body.value("payment_id").isDouble());
        }
    }

    // The statuses follow one scheme: 422 for a missing or malformed parameter, 401 for a code
    // nobody has, 404 for an unknown charge or path, 405 for the wrong method, and 400 for an
    // amount with disallowed leading zeros.
    void badInputGetsAPortugueseMessage_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("pathAndQuery");
        QTest::addColumn<int>("status");

        const QByteArray pos = "/api/get-point-of-sale";
        const QByteArray pix = "/api/pix-app";
        const QByteArray verify = "/api/verify-transaction";
        // Starts with "&" because it is appended after the value parameter.
        const QByteArray code = "&access_code=PADARIA123";
        QTest::newRow("pos: no code") << QByteArray("GET") << pos << 422;
        QTest::newRow("pos: empty code") << QByteArray("GET") << pos + "?access_code=" << 422;
        QTest::newRow("pos: unknown code") << QByteArray("GET") << pos + "?access_code=NOPE" << 401;
        QTest::newRow("pos: code in other case") << QByteArray("GET") << pos + "?access_code=padaria123" << 401;
        // Bytes that are not UTF-8 still make a text, only one that matches no code. That is why
        // this is 401 and not 422.
        QTest::newRow("pos: broken UTF-8") << QByteArray("GET") << pos + "?access_code=%FF%FE%C3" << 401;
        QTest::newRow("pos: huge code") << QByteArray("GET") << pos + "?access_code=" + QByteArray(4000, 'A') << 401;
        QTest::newRow("pos: POST") << QByteArray("POST") << pos + "?access_code=PADARIA123" << 405;
        QTest::newRow("pix: no value") << QByteArray("POST") << pix + "?access_code=PADARIA123" << 422;
        QTest::newRow("pix: no code") << QByteArray("POST") << pix + "?value=100" << 422;
        QTest::newRow("pix: unknown code") << QByteArray("POST") << pix + "?value=100&access_code=NOPE" << 401;
        QTest::newRow("pix: letters") << QByteArray("POST") << pix + "?value=12a" + code << 422;
        QTest::newRow("pix: negative") << QByteArray("POST") << pix + "?value=-100" + code << 422;
        QTest::newRow("pix: decimal point") << QByteArray("POST") << pix + "?value=1.50" + code << 422;
        QTest::newRow("pix: decimal comma") << QByteArray("POST") << pix + "?value=1%2C50" + code << 422;
        QTest::newRow("pix: inner space") << QByteArray("POST") << pix + "?value=1+0" + code << 422;
        QTest::newRow("pix: zero") << QByteArray("POST") << pix + "?value=0" + code << 422;
        // Nothing but zeros is an amount of zero and gets 422, the same as a single "0"; the
        // leading zero rule with its 400 applies to "01" and the like.
        QTest::newRow("pix: zeros") << QByteArray("POST") << pix + "?value=0000" + code << 422;
        QTest::newRow("pix: a leading zero") << QByteArray("POST") << pix + "?value=01" + code << 400;
        QTest::newRow("pix: padded with zeros") << QByteArray("POST") << pix + "?value=0150" + code << 400;
        // 22 digits whose numeric value is just 1. The zeros decide the answer, neither the value
        // nor the length.
        QTest::newRow("pix: 21 zeros before a 1")
            << QByteArray("POST") << pix + "?value=" + QByteArray(21, '0') + "1" + code << 400;
        // Far beyond any integer type, and answered with 422. Fifteen nines, in contrast, are
        // still read as an amount and get the over-the-limit refusal with status 200.
        QTest::newRow("pix: 400 digits") << QByteArray("POST") << pix + "?value=" + QByteArray(400, '9') + code << 422;
        // These escapes are the digits one and two in Arabic script. Unicode counts them as
        // digits, but only 0 to 9 are accepted.
        QTest::newRow("pix: Arabic-Indic digits") << QByteArray("POST") << pix + "?value=%D9%A1%D9%A2" + code << 422;
        QTest::newRow("pix: GET") << QByteArray("GET") << pix + "?value=100" + code << 405;
        QTest::newRow("verify: no id") << QByteArray("GET") << verify << 422;
        QTest::newRow("verify: letters") << QByteArray("GET") << verify + "?payment_id=abc" << 422;
        QTest::newRow("verify: negative") << QByteArray("GET") << verify + "?payment_id=-1" << 422;
        QTest::newRow("verify: exponent") << QByteArray("GET") << verify + "?payment_id=1e3" << 422;
        QTest::newRow("verify: unknown") << QByteArray("GET") << verify + "?payment_id=999999" << 404;
        // All digits, so well formed, yet too large for a 64-bit id. It counts as a charge that
        // does not exist and not as a malformed one.
        QTest::newRow("verify: 40 digits") << QByteArray("GET") << verify + "?payment_id=" + QByteArray(40, '7') << 404;
        // Charge 1001 exists, so the only thing wrong with this request is its method.
        QTest::newRow("verify: DELETE") << QByteArray("DELETE") << verify + "?payment_id=1001" << 405;
        QTest::newRow("pay: unknown") << QByteArray("POST") << QByteArray("/sandbox/pay?payment_id=5") << 404;
        QTest::newRow("pay: no id") << QByteArray("POST") << QByteArray("/sandbox/pay") << 422;
        QTest::newRow("unknown path") << QByteArray("GET") << QByteArray("/api/nothing-here") << 404;
    }
    void badInputGetsAPortugueseMessage()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, pathAndQuery);
        QFETCH(int, status);
        const Answer answer = m_client->send(m_host->baseUrl(), method, pathAndQuery);
        QCOMPARE(answer.status, status);
        // Holds for every row, including the unknown path: errors are JSON too, so the app can
        // show the message whatever went wrong.
        QCOMPARE(answer.contentType, QByteArray("application/json; charset=utf-8"));
        QVERIFY2(isPortugueseMessage(answer.json()), answer.body.constData());
    }

    void canceledChargeCannotBePaid()
    {
        const QJsonArray history = transactionsOf(get("/api/get-point-of-sale?access_code=" + formEncode(Padaria)));
        // Zero means none found. The loop keeps the last canceled charge, and it accepts one that
        // has only a reference, since payments go by the same number.
        qint64 canceled = 0;
        for (const QJsonValue &item : history) {
            const QJsonObject object = item.toObject();
            if (object.value("payment_status").toString() == QLatin1String("canceled"))
                canceled = object.contains("payment_id")
                               ? object.value("payment_id").toInteger()
                               : object.value("transaction_reference").toString().toLongLong();
        }
        QVERIFY(canceled > 0);
        const Answer answer = post("/sandbox/pay?payment_id=" + QByteArray::number(canceled));
        // The charge exists but its state does not allow a payment, so this is neither the 404 of
        // an unknown id nor a success. The host's own markPaid() must refuse it in the same way,
        // and the status must remain unpaid.
        QCOMPARE(answer.status, 409);
        QVERIFY(isPortugueseMessage(answer.json()));
        QVERIFY(!m_host->markPaid(canceled));
        QCOMPARE(get("/api/verify-transaction?payment_id=" + QByteArray::number(canceled)).json().value("status"),
                 QJsonValue(false));
    }

    void scriptedAnswersReplaceTheNextOnes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("500 with a message")
            << 500 << QByteArray("application/json; charset=utf-8") << QByteArray(R"({"message":"Falhou"})");
        QTest::newRow("201 empty") << 201 << QByteArray("application/json") << QByteArray();
        QTest::newRow("404 HTML") << 404 << QByteArray("text/html") << QByteArray("<h1>Not Found</h1>");
        QTest::newRow("200 not JSON under a JSON type") << 200 << QByteArray("application/json") << QByteArray("{oops");
        // An empty content type in a row stands for no header at all, which the test checks
        // through hasContentType.
        QTest::newRow("200 without a content type") << 200 << QByteArray() << QByteArray(R"({"status":true})");
        QTest::newRow("204 no content") << 204 << QByteArray() << QByteArray();
    }
    void scriptedAnswersReplaceTheNextOnes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        // Only status, type and body are set. The rest keeps its defaults, which means served once
        // and without delay.
        ScriptedAnswer scripted;
        scripted.status = status;
        scripted.contentType = contentType;
        scripted.body = body;
        m_host->scriptNext(QStringLiteral("/api/verify-transaction"), scripted);

        // Other endpoints are not affected.
        QCOMPARE(get("/api/get-point-of-sale?access_code=NOPE").status, 401);
        const Answer answer = get("/api/verify-transaction?payment_id=1001");
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.hasContentType, !contentType.isEmpty());
        QCOMPARE(answer.contentType, contentType);
        QCOMPARE(answer.body, body);
        // Used once: the next request gets the normal answer again, on the same connection.
        const Answer next = get("/api/verify-transaction?payment_id=1001");
        // Also shows that the scripted answer was properly ended: after an empty 201 or a 204,
        // leftover bytes would spoil the reading of this one.
        QCOMPARE(next.status, 200);
        QVERIFY(next.json().value("status").isBool());
    }

    void scriptsQueueInOrder()
    {
        const QString path = QStringLiteral("/api/pix-app");
        // Scripts for one path are served in the order they were added: "um" once, "dois" twice
        // because of its count, and then the normal answer.
        m_host->scriptNext(path, {503, "application/json", R"({"message":"um"})"});
        ScriptedAnswer twice{200, "application/json", R"({"error":"dois"})"};
        twice.times = 2;
        m_host->scriptNext(path, twice);
        QCOMPARE(createCharge("100").body, QByteArray(R"({"message":"um"})"));
        QCOMPARE(createCharge("100").body, QByteArray(R"({"error":"dois"})"));
        QCOMPARE(createCharge("100").body, QByteArray(R"({"error":"dois"})"));
        QVERIFY(createCharge("100").json().value("payment_id").isDouble());

        // clearScripts() forgets what was not served yet.
        m_host->scriptNext(path, {500, "application/json", "{}"});
        m_host->clearScripts();
        QVERIFY(createCharge("100").json().value("payment_id").isDouble());
        // A scripted answer has no side effect: only the two normal answers created charges.
        const QJsonArray history = transactionsOf(get("/api/get-point-of-sale?access_code=" + formEncode(Padaria)));
        // The usual history of 36 items plus the two charges created by the normal answers. A
        // change to the number of seeded items has to be followed here.
        QCOMPARE(history.size(), 38);
    }

    // A delayed answer does not hold up the server: a later request is answered first.
    void delayedAnswerDoesNotBlockOthers()
    {
        ScriptedAnswer slow;
        // The status is left alone; the 200 expected at the end is the default of a scripted
        // answer.
        slow.body = R"({"status":true})";
        slow.delayMs = 1500;
        m_host->scriptNext(QStringLiteral("/api/verify-transaction"), slow);

        Client other(m_host->certificate()); // its own connection
        QNetworkReply *delayed = m_client->start(m_host->baseUrl(), "GET", "/api/verify-transaction?payment_id=1001");
        // Waits until the server has noted the slow request, so its delay is known to have begun.
        // Without this the quick request might arrive first, and the test would prove nothing.
        QTRY_COMPARE_WITH_TIMEOUT(m_host->receivedRequests().size(), 1, 10000);
        const Answer quick = other.send(m_host->baseUrl(), "GET", "/api/get-point-of-sale?access_code=NOPE");
        QCOMPARE(quick.status, 401);
        // The quick answer has to be back within the 1500 ms delay. A server that waited out the
        // delay would have finished this reply already.
        QVERIFY(!delayed->isFinished());
        const Answer late = Client::finish(delayed);
        QCOMPARE(late.status, 200);
        QCOMPARE(late.body, QByteArray(R"({"status":true})"));
    }

    void droppedConnection_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::newRow("at once") << 0;
        QTest::newRow("after a delay") << 200;
    }
    void droppedConnection()
    {
        QFETCH(int, delayMs);
        ScriptedAnswer drop;
        drop.dropConnection = true;
        drop.delayMs = delayMs;
        // Zero means no limit, not zero times. A script used only once would be consumed by the
        // first attempt, and the resend would succeed.
        drop.times = 0; // until cleared: the client resends before it reports the loss
        m_host->scriptNext(QStringLiteral("/api/pix-app"), drop);
        const Answer answer = createCharge("100");
        QCOMPARE(answer.error, QNetworkReply::RemoteHostClosedError);
        // No status line ever arrived, so the loss of the connection is all the client can report.
        QCOMPARE(answer.status, 0);
        // At least the first attempt and one resend. Dropped requests are recorded like any
        // others.
        QVERIFY(m_host->receivedRequests().size() >= 2);
        // An unlimited script does not run out, so it has to be removed before the endpoint can
        // answer normally again.
        m_host->clearScripts(QStringLiteral("/api/pix-app"));
        // The server carries on.
        QVERIFY(createCharge("100").json().value("payment_id").isDouble());
    }

    // One drop is one request: the client's resend then gets the normal answer.
    void aDropServedOnceIsHiddenByTheClientsResend()
    {
        ScriptedAnswer drop;
        drop.dropConnection = true;
        m_host->scriptNext(QStringLiteral("/api/verify-transaction"), drop);
        const Answer answer = get("/api/verify-transaction?payment_id=1001");
        QCOMPARE(answer.error, QNetworkReply::NoError);
        // The dropped attempt and the resend that succeeded. The caller saw only one request and
        // no error.
        QCOMPARE(m_host->receivedRequests().size(), 2);
    }

    void recordsRequestsExactly()
    {
        // The answers to these two requests are not looked at; the point is that they are recorded
        // as sent. The amount keeps its leading zero and the code its escapes.
        const QByteArray query = "value=0100&access_code=" + formEncode(Cafe);
        m_client->send(m_host->baseUrl(), "POST", "/api/pix-app?" + query, {}, {{"X-Test", "um dois"}});
        // The last two bytes are an é in UTF-8, written as escapes so that the body is fixed byte
        // by byte and any conversion to text and back in another encoding would show.
        m_client->send(m_host->baseUrl(), "PUT", "/api/other", "corpo \xc3\xa9");
        const QList<ReceivedRequest> received = m_host->receivedRequests();
        QCOMPARE(received.size(), 2);
        const ReceivedRequest &first = received.at(0);
        QCOMPARE(first.method, QByteArray("POST"));
        QCOMPARE(first.path, QStringLiteral("/api/pix-app"));
        QCOMPARE(first.rawQuery, query);
        QVERIFY(first.body.isEmpty());
        // HTTP header names do not depend on case, and either side may change it, so the lookup
        // ignores it. Gives the first match, or an empty value when the header is absent.
        auto header = [](const ReceivedRequest &request, const QByteArray &name) {
            for (const auto &[key, value] : request.headers) {
                if (key.compare(name, Qt::CaseInsensitive) == 0)
                    return value;
            }
            return QByteArray();
        };
        QCOMPARE(header(first, "accept"), QByteArray("application/json"));
        QCOMPARE(header(first, "x-test"), QByteArray("um dois"));
        QCOMPARE(received.at(1).method, QByteArray("PUT"));
        QCOMPARE(received.at(1).body, QByteArray("corpo \xc3\xa9"));

        m_host->clearReceivedRequests();
        QVERIFY(m_host->receivedRequests().isEmpty());
    }

    void answersFiftyParallelRequests()
    {
        // Keeps what is needed to judge each reply later, since all of them are started before the
        // first is read.
        struct Pending {
            QPointer<QNetworkReply> reply;
            bool creation = false;
            QString code;
        };
        QList<Pending> pending;
        const QStringList codes = {Padaria, Mercado, Cafe, Feira};
        // Even numbers create a charge and odd ones read a point of sale, 25 of each. As the codes
        // repeat every four, the creations go to Padaria and Cafe and the reads to Mercado and
        // Feira. The amounts run from 100 to 148 centavos.
        for (int i = 0; i < 50; ++i) {
            const QString code = codes.at(i % codes.size());
            if (i % 2 == 0) {
                pending.append({m_client->start(m_host->baseUrl(), "POST",
                                                "/api/pix-app?value=" + QByteArray::number(100 + i) +
                                                    "&access_code=" + formEncode(code)),
                                true, code});
            } else {
                pending.append({m_client->start(m_host->baseUrl(), "GET",
                                                "/api/get-point-of-sale?access_code=" + formEncode(code)),
                                false, code});
            }
        }
        // Meanwhile this thread pays a charge through the host, as a test would.
        QVERIFY(m_host->markPaid(1001));

        QSet<qint64> ids;
        // Read in the order they were sent, whatever order they finish in. Replies that end during
        // an earlier wait are picked up at once.
        for (Pending &p : pending) {
            const Answer answer = Client::finish(p.reply);
            QCOMPARE(answer.error, QNetworkReply::NoError);
            QCOMPARE(answer.status, 200);
            if (p.creation) {
                ids.insert(answer.json().value("payment_id").toInteger());
            } else {
                const QString name = answer.json().value("fantasy_name").toString();
                QVERIFY(!name.isEmpty());
                QVERIFY(answer.json().value("transactions").isArray());
            }
        }
        // A set drops duplicates, so two creations sharing an id would leave fewer than 25.
        QCOMPARE(ids.size(), 25); // every creation got its own id
        QCOMPARE(get("/api/verify-transaction?payment_id=1001").json().value("status"), QJsonValue(true));
    }

    void refusesClientsThatDoNotTrustItsCertificate()
    {
        Client untrusting(m_host->certificate(), false);
        const Answer answer =
            untrusting.send(m_host->baseUrl(), "GET", "/api/get-point-of-sale?access_code=PADARIA123");
        // The failure must come from the handshake: the request may not get as far as an HTTP
        // answer.
        QCOMPARE(answer.error, QNetworkReply::SslHandshakeFailedError);

        // Another identity for the same address (a second sandbox's certificate) is refused too.
        SandboxHost other;
        QVERIFY(other.start());
        // Trusts the second host's certificate but calls the first one. The address is the same,
        // so only the identity can make the difference.
        Client wrongCa(other.certificate());
        QCOMPARE(wrongCa.send(m_host->baseUrl(), "GET", "/api/get-point-of-sale?access_code=PADARIA123").error,
                 QNetworkReply::SslHandshakeFailedError);

        // Plain HTTP is not served.
        QUrl plain = m_host->baseUrl();
        // Only the scheme changes, so the request goes to the same port, where the server expects
        // TLS. Which error the client reports is left open; what counts is that it gets no HTTP
        // status.
        plain.setScheme(QStringLiteral("http"));
        const Answer overHttp = m_client->send(plain, "GET", "/api/get-point-of-sale?access_code=PADARIA123");
        QVERIFY(overHttp.error != QNetworkReply::NoError);
        QCOMPARE(overHttp.status, 0);
    }

    void certificateCoversLoopbackOnly()
    {
        const QSslCertificate certificate = m_host->certificate();
        QVERIFY(!certificate.isNull());
        QCOMPARE(certificate.publicKey().algorithm(), QSsl::Ec);
        QCOMPARE(certificate.publicKey().length(), 256);
        const auto names = certificate.subjectAlternativeNames();
        // Compared as complete lists, so an extra address or name in the certificate fails as well
        // as a missing one.
        QCOMPARE(names.values(QSsl::IpAddressEntry), QStringList{QStringLiteral("127.0.0.1")});
        QCOMPARE(names.values(QSsl::DnsEntry), QStringList{QStringLiteral("localhost")});
        // Uses the real time and not m_clock, which stands in 2023: the TLS library checks
        // validity against the machine's clock.
        QVERIFY(certificate.effectiveDate() <= QDateTime::currentDateTimeUtc());
        QVERIFY(certificate.expiryDate() > QDateTime::currentDateTimeUtc());
        // The PEM text must parse back to the same certificate, since a client may be given either
        // form.
        QCOMPARE(QSslCertificate(m_host->certificatePem()), certificate);
        QCOMPARE(m_host->address(), QStringLiteral("127.0.0.1:%1").arg(m_host->port()));

        // Every start makes a new one.
        SandboxHost other;
        QVERIFY(other.start());
        QVERIFY(other.certificate() != certificate);
        // Both hosts run at the same time, which two servers on one fixed port could not do.
        QVERIFY(other.port() != m_host->port());
    }

    void demoAccessCodesAreTheSeededOnes()
    {
        const auto codes = SandboxServer::demoAccessCodes();
        QVERIFY(codes.size() >= 3);
        // Every code offered to users has to work through the real endpoint. It goes through
        // formEncode() because one of the codes contains reserved characters.
        for (const auto &[code, description] : codes) {
            QVERIFY(!description.isEmpty());
            QCOMPARE(get("/api/get-point-of-sale?access_code=" + formEncode(code)).status, 200);
        }
    }
};

// A core application without a display is enough: the tests need an event loop for the network,
// and QImage works without a window system. The include below is required because a class with
// Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestSandboxServer)
#include "tst_SandboxServer.moc"
