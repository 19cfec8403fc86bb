/*
 * Runs the client's three calls (sign-in, charge and payment verification) against HTTPS servers
 * on this machine and checks both ends: the result the caller gets, compared as compact JSON, and
 * the requests the server recorded. A test usually scripts the next answer for a path, makes the
 * call through run(), then compares the outcome with an expected text or with noAnswer(). The
 * server settings are global to the process and the main server is shared, so init() restores the
 * settings and forgets old requests before each test, and cleanup() drops leftover scripts. Tests
 * that need other certificates or limits start servers of their own or install changed settings,
 * relying on that reset.
 */
#include "LocalHttpServer.h"
#include "TestAuthorities.h"
#include "TestEnvironment.h"
#include "StreamCapture.h"

#include "base/ConsoleLine.h"
#include "base/DataError.h"
#include "base/AppContext.h"
#include "sandbox/SandboxServer.h"
#include "server/OneAttemptRequest.h"
#include "server/PaymentApi.h"
#include "server/ServerSettings.h"
#include "server/UserApi.h"

#include <QFile>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <QCoroTask>

#include <openssl/x509.h>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

// Expected where a failure brings no text of its own and its status has no fixed text, and also
// where no usable answer came at all.
const QString generic = QStringLiteral("Algo deu errado, tente novamente mais tarde!");

// Any name other than login and pix means verification, here as in run(), so a script and a call
// given the same name meet on the same path.
QString pathOf(const QString &call)
{
    if (call == QLatin1String("login"))
        return QStringLiteral("/api/get-point-of-sale");
    if (call == QLatin1String("pix"))
        return QStringLiteral("/api/pix-app");
    return QStringLiteral("/api/verify-transaction");
}

// Blocks in an event loop until the call ends, which lets a server living in the same thread
// answer meanwhile. Only for calls expected to return a result: one that throws has to go through
// errorOf().
ResultMap run(const QString &call, const RequestParameters &parameters)
{
    if (call == QLatin1String("login"))
        return QCoro::waitFor(implementAuthToLogin(parameters));
    if (call == QLatin1String("pix"))
        return QCoro::waitFor(implementPostPayment(parameters));
    return QCoro::waitFor(implementGetPaymentVerification(parameters));
}

// QJsonObject keeps its keys sorted, so equal results give equal bytes and the expected texts list
// keys alphabetically: data or message first, then statusCode or status, then success.
QByteArray compact(const ResultMap &result)
{
    return QJsonDocument(result.toJson()).toJson(QJsonDocument::Compact);
}

// Returns every value instead of the first, so that a header sent twice fails a comparison with a
// one-element list, and an absent one compares equal to an empty list. Header names are matched
// without regard to case, as HTTP defines them.
QList<QByteArray> headerValues(const sandbox::ReceivedRequest &request, const QByteArray &name)
{
    QList<QByteArray> values;
    for (const auto &[key, value] : request.headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            values << value;
    }
    return values;
}

// Tests that loop over this list and then expect three requests depend on its length.
const QStringList allCalls{QStringLiteral("pix"), QStringLiteral("login"), QStringLiteral("verify")};

// What a caller sees when no usable answer arrived: status 500 with the generic text. An answer
// that did arrive with an empty 503 keeps its 503, so the two remain distinguishable.
QByteArray noAnswer()
{
    return QJsonDocument(QJsonObject{{"success", false}, {"statusCode", 500}, {"message", generic}})
        .toJson(QJsonDocument::Compact);
}

using testauthorities::authority;
using testauthorities::Identity;
using testauthorities::issuedBy;

// QCoro::waitFor never returns when the task throws: catch inside a coroutine instead.
QCoro::Task<QString> errorOf(QCoro::Task<ResultMap> task)
{
    try {
        co_await task;
    } catch (const DataError &error) {
        co_return error.message();
    }
    // An empty text means that no DataError was thrown. Other exception types are not turned into
    // text here.
    co_return QString();
}

} // namespace

// Qt Test runs the private slots in the order declared, calls initTestCase() once before them, and
// wraps every data row in init() and cleanup(). A slot ending in _data only fills the table for
// the slot it is named after.
class TestPaymentServerClient : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void signInAgainstTheServer();
    void requestsAsTheServerReceivesThem_data();
    void requestsAsTheServerReceivesThem();
    void answers_data();
    void answers();
    void noConnection_data();
    void noConnection();
    void tlsRefusals_data();
    void tlsRefusals();
    void certificateFromATrustedAuthorityIsAccepted();
    void systemAuthoritiesAreTrustedBesideTheServers();
    void chargeLooksAuthoritiesUpInTheSystemFolder();
    void redirectsAreAnswersNotFollowed();
    void chargeIsSentAtMostOnce();
    void aNewContextChargesAfterOneThatQuit();
    void answerLargerThanTheLimitIsNoAnswer();
    void chargeAndCheckAnswersStopAtOneMebibyte_data();
    void chargeAndCheckAnswersStopAtOneMebibyte();
    void onlyTheChargePrintsItsAddress();
    void chargeAddressGoesToStandardOutput();
    void callsRunSideBySide();
    void wrongParameterTypePropagates();

private:
    // Declared before the server, so it is destroyed after it.
    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<sandbox::SandboxServer> m_server;
    // Names the shared server and trusts its certificate. Tests copy or replace it through
    // setCurrent() and leave this member as it is.
    ServerSettings m_trusted;
    // The system's store for this process: one authority, in a bundle named by SSL_CERT_FILE.
    std::optional<Identity> m_systemAuthority;
    // QTemporaryDir deletes its folder when destroyed, so as a member it keeps the bundle on disk
    // for as long as the tests run.
    QTemporaryDir m_systemStore;
    // Lines caught by the sink that init() installs, emptied before each test.
    QStringList m_printed;
};

void TestPaymentServerClient::initTestCase()
{
    // Set before the store is first read, which happens once per process.
    m_systemAuthority = authority(QStringLiteral("Autoridade pública"));
    QVERIFY(testauthorities::useAsSystemStore(*m_systemAuthority, m_systemStore));
    m_environment = std::make_unique<TestEnvironment>();
    m_server = std::make_unique<sandbox::SandboxServer>();
    QVERIFY(m_server->start());
    // Built only after start(), once the server is listening. Its certificate is self-signed, so
    // listing it as an extra authority is what makes the calls accept it.
    m_trusted = {m_server->address(), {m_server->certificate()}};
}

// Undoes what an earlier test left behind: other settings, recorded requests and printed lines.
// Tests count requests from zero and would fail on leftovers.
void TestPaymentServerClient::init()
{
    ServerSettings::setCurrent(m_trusted);
    m_server->clearReceivedRequests();
    m_printed.clear();
    ConsoleLine::setSink([this](const QString &line) { m_printed << line; });
}

// A script can apply to every request on its path, as the dropped connections do, and would
// otherwise answer the next test too. Without a sink, lines go to standard output again.
void TestPaymentServerClient::cleanup()
{
    m_server->clearScripts();
    ConsoleLine::setSink({});
}

// Nothing is scripted here, so the sandbox's own handling of access codes answers: one of its demo
// codes is accepted and an unknown one gets 401.
void TestPaymentServerClient::signInAgainstTheServer()
{
    const auto codes = sandbox::SandboxServer::demoAccessCodes();
    // Checked first because first() on an empty list is undefined.
    QVERIFY(!codes.isEmpty());
    const ResultMap result = run(QStringLiteral("login"), {{QStringLiteral("access_code"), codes.first().first}});
    QVERIFY2(result.success(), compact(result).constData());
    QVERIFY(result.data().toObject().value(QStringLiteral("point_of_sales_name")).isString());

    const ResultMap refused =
        run(QStringLiteral("login"), {{QStringLiteral("access_code"), QStringLiteral("não existe")}});
    QVERIFY(!refused.success());
    QCOMPARE(refused.statusCode(), std::optional<int>(401));
    // The message is optional, so its presence is tested before it is dereferenced.
    QVERIFY(refused.message() && !refused.message()->isEmpty());
}

// The expected query is the raw text on the wire, before any decoding, so both the escaping and
// the order of the parameters are pinned down.
void TestPaymentServerClient::requestsAsTheServerReceivesThem_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<RequestParameters>("parameters");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("rawQuery");

    QTest::newRow("sign-in") << "login" << RequestParameters{{"access_code", "ABC123"}} << QByteArray("GET")
                             << QByteArray("access_code=ABC123");
    // Form encoding of a&b+c=d ç%/?#: the space becomes a plus, so the real plus has to become
    // %2B, and ç becomes its two UTF-8 bytes, %C3%A7. Left unescaped, the & would start a second
    // parameter.
    QTest::newRow("code with reserved characters")
        << "login" << RequestParameters{{"access_code", "a&b+c=d ç%/?#"}} << QByteArray("GET")
        << QByteArray("access_code=a%26b%2Bc%3Dd+%C3%A7%25%2F%3F%23");
    QTest::newRow("charge: value first, no body")
        << "pix" << RequestParameters{{"value", "1050"}, {"access_code", "x y"}} << QByteArray("POST")
        << QByteArray("value=1050&access_code=x+y");
    // The same two parameters as the row above in the other order: the query follows the caller's
    // list and is not sorted.
    QTest::newRow("caller's order") << "pix" << RequestParameters{{"access_code", "k"}, {"value", "1"}}
                                    << QByteArray("POST") << QByteArray("access_code=k&value=1");
    // The id does not fit in 32 bits, and it must come out in plain digits, without an exponent.
    QTest::newRow("verification: integer id") << "verify" << RequestParameters{{"payment_id", qint64(1234567890123)}}
                                              << QByteArray("GET") << QByteArray("payment_id=1234567890123");
}

void TestPaymentServerClient::requestsAsTheServerReceivesThem()
{
    QFETCH(QString, call);
    QFETCH(RequestParameters, parameters);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, rawQuery);

    // An empty object at 200 counts as success for each call, so this test depends on the request
    // alone.
    m_server->scriptNext(pathOf(call), {200, "application/json", "{}"});
    QVERIFY(run(call, parameters).success());

    // Kept in a variable because the reference taken below points into this list.
    const auto received = m_server->receivedRequests();
    QCOMPARE(received.size(), 1);
    const sandbox::ReceivedRequest &request = received.first();
    QCOMPARE(request.method, method);
    QCOMPARE(request.path, pathOf(call));
    QCOMPARE(request.rawQuery, rawQuery);
    // The charge is a POST, yet its parameters travel in the query: the body stays empty and no
    // Content-Type is announced.
    QCOMPARE(request.body, QByteArray());
    QCOMPARE(headerValues(request, "Accept"), QList<QByteArray>{"application/json"});
    QCOMPARE(headerValues(request, "Content-Type"), QList<QByteArray>{});
    QCOMPARE(headerValues(request, "Cookie"), QList<QByteArray>{});
}

// Each row gives a scripted answer and the whole result it must turn into, as compact() writes it.
// The rows fix the order of precedence for failures: the body's message, then its error, then a
// text fixed for the status, then the generic one.
void TestPaymentServerClient::answers_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray json = "application/json; charset=utf-8";
    auto failure = [](int status, const QString &message) {
        return QJsonDocument(QJsonObject{{"success", false}, {"statusCode", status}, {"message", message}})
            .toJson(QJsonDocument::Compact);
    };

    QTest::newRow("200 object") << "login" << 200 << json << QByteArray(R"({"point_of_sales_name":"Loja"})")
                                << QByteArray(R"({"data":{"point_of_sales_name":"Loja"},"success":true})");
    QTest::newRow("200 charge") << "pix" << 200 << json << QByteArray(R"({"payment_id":7,"qr_code_base64":"AA=="})")
                                << QByteArray(R"({"data":{"payment_id":7,"qr_code_base64":"AA=="},"success":true})");
    // The blanks around the value are JSON white space and do not reach the result.
    QTest::newRow("200 text/json scalar") << "login" << 200 << QByteArray("text/json") << QByteArray(" \"ok\" ")
                                          << QByteArray(R"({"data":"ok","success":true})");
    QTest::newRow("200 +json") << "login" << 200 << QByteArray("application/vnd.api+json") << QByteArray("[1]")
                               << QByteArray(R"({"data":[1],"success":true})");
    // The label decides, not the look of the body: the same characters under a JSON type would
    // have become an object.
    QTest::newRow("200 plain text stays text") << "login" << 200 << QByteArray("text/plain") << QByteArray("{\"a\":1}")
                                               << QByteArray(R"({"data":"{\"a\":1}","success":true})");
    // A lone E9 is é in Latin-1 but an incomplete sequence in UTF-8, so it turns into the
    // replacement character, bytes EF BF BD. The expected text is an ordinary literal because
    // those escapes must become bytes.
    QTest::newRow("200 malformed UTF-8 replaced") << "login" << 200 << QByteArray("text/plain") << QByteArray("caf\xE9")
                                                  << QByteArray("{\"data\":\"caf\xEF\xBF\xBD\",\"success\":true}");
    // An empty body is null data and still a success, even with a JSON label. A body of blanks is
    // treated differently, as the last row shows.
    QTest::newRow("200 empty body") << "login" << 200 << json << QByteArray()
                                    << QByteArray(R"({"data":null,"success":true})");
    QTest::newRow("verified") << "verify" << 200 << json << QByteArray(R"({"status":true})")
                              << QByteArray(R"({"status":true,"success":true})");
    // success tells that the check was answered, and status tells whether it was paid, so an
    // unpaid charge is still a successful call. Fields other than status are left out.
    QTest::newRow("verified, not paid") << "verify" << 200 << json << QByteArray(R"({"status":false,"x":1})")
                                        << QByteArray(R"({"status":false,"success":true})");
    QTest::newRow("verified without status")
        << "verify" << 200 << json << QByteArray("{}") << QByteArray(R"({"status":null,"success":true})");
    // Status is looked up only in an object, so a list that contains one gives null, as does the
    // text body in the next row.
    QTest::newRow("verified, array body") << "verify" << 200 << json << QByteArray(R"([{"status":true}])")
                                          << QByteArray(R"({"status":null,"success":true})");
    QTest::newRow("verified, text body") << "verify" << 200 << QByteArray("text/html") << QByteArray("status")
                                         << QByteArray(R"({"status":null,"success":true})");
    // Success means exactly 200. The payment_id in this body is not passed on, since a failure
    // carries only a status and a message.
    QTest::newRow("201 is a failure") << "pix" << 201 << json << QByteArray(R"({"payment_id":7})")
                                      << failure(201, generic);
    QTest::newRow("201 with message") << "pix" << 201 << json << QByteArray(R"({"message":"Criada"})")
                                      << failure(201, "Criada");
    QTest::newRow("204") << "verify" << 204 << QByteArray() << QByteArray() << failure(204, generic);
    QTest::newRow("401 message") << "login" << 401 << json << QByteArray(R"({"message":"Código inválido","error":"x"})")
                                 << failure(401, "Código inválido");
    // A null message counts as absent, which lets the error text take its place.
    QTest::newRow("401 error only") << "login" << 401 << json
                                    << QByteArray(R"({"message":null,"error":"Acesso negado"})")
                                    << failure(401, "Acesso negado");
    QTest::newRow("401 empty object") << "login" << 401 << json << QByteArray("{}") << failure(401, generic);
    // 400, 403, 404 and 422 each have a fixed text, used when the body offers none.
    QTest::newRow("400") << "login" << 400 << json << QByteArray("{}")
                         << failure(400, "Já existe uma conta associada a esse e-mail!");
    QTest::newRow("403") << "pix" << 403 << json << QByteArray("{}")
                         << failure(403, "Código 403\nNão foi possível obter os dados, pois não é permitido!");
    // The server's own words win over the text fixed for 403.
    QTest::newRow("403 with message") << "pix" << 403 << json << QByteArray(R"({"message":"Bloqueado"})")
                                      << failure(403, "Bloqueado");
    // The JSON inside the page is not searched for a message, because the body is labelled as
    // HTML.
    QTest::newRow("404 html") << "login" << 404 << QByteArray("text/html; charset=utf-8")
                              << QByteArray(R"(<html><body>{"message":"x"}</body></html>)")
                              << failure(404, "Código 404\nPágina não encontrada!");
    QTest::newRow("404 json error") << "verify" << 404 << json << QByteArray(R"({"error":"Cobrança não encontrada"})")
                                    << failure(404, "Cobrança não encontrada");
    QTest::newRow("422") << "pix" << 422 << json << QByteArray(R"({"errors":{"value":["x"]}})")
                         << failure(422, "Dados inválidos!");
    QTest::newRow("422 message") << "pix" << 422 << json << QByteArray(R"({"message":"Valor inválido"})")
                                 << failure(422, "Valor inválido");
    QTest::newRow("500 message") << "login" << 500 << json << QByteArray(R"({"message":"Falha interna"})")
                                 << failure(500, "Falha interna");
    // 407 usually comes from a proxy. Sent by the server itself, it is an ordinary failure that
    // keeps its status.
    QTest::newRow("407 from the server") << "login" << 407 << json << QByteArray("{}") << failure(407, generic);
    QTest::newRow("418") << "login" << 418 << json << QByteArray(R"({"error":"Bule"})") << failure(418, "Bule");
    QTest::newRow("503 empty") << "login" << 503 << QByteArray() << QByteArray() << failure(503, generic);
    // A body labelled JSON that cannot be parsed counts as no usable answer, and the received
    // status is dropped for 500: this one was 200, the next 404 and the last 401.
    QTest::newRow("JSON-labelled garbage at 200")
        << "login" << 200 << json << QByteArray("{\"a\":") << failure(500, generic);
    QTest::newRow("JSON-labelled garbage at 404")
        << "verify" << 404 << json << QByteArray("<html>") << failure(500, generic);
    QTest::newRow("JSON-labelled blank body") << "login" << 401 << json << QByteArray("  \n") << failure(500, generic);
}

// The parameters are placeholders, since a scripted answer does not depend on them.
void TestPaymentServerClient::answers()
{
    QFETCH(QString, call);
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, expected);

    m_server->scriptNext(pathOf(call), {status, contentType, body});
    const RequestParameters parameters{{QStringLiteral("k"), QStringLiteral("v")}};
    QCOMPARE(compact(run(call, parameters)), expected);
    QCOMPARE(m_server->receivedRequests().size(), 1); // never retried
}

void TestPaymentServerClient::noConnection_data()
{
    // Both rows expect the same result, because the caller is not told how the connection failed.
    QTest::addColumn<QString>("failure");
    QTest::newRow("connection dropped without an answer") << "drop";
    QTest::newRow("refused: closed port") << "refused";
}

void TestPaymentServerClient::noConnection()
{
    QFETCH(QString, failure);
    if (failure == QLatin1String("drop")) {
        // Every request, since Qt's HTTP stack resends a GET whose connection closed before
        // any answer; cleanup() removes the script.
        for (const QString &call : allCalls)
            m_server->scriptNext(pathOf(call), {200, "application/json", "{}", 0, true, 0});
    } else {
        // The certificates stay as they were, so the closed port is the only thing that can fail.
        ServerSettings::setCurrent(
            {QStringLiteral("127.0.0.1:%1").arg(LocalHttpServer::closedPort()), m_trusted.extraCaCertificates});
    }
    for (const QString &call : allCalls)
        QCOMPARE(compact(run(call, {{QStringLiteral("access_code"), QStringLiteral("segredo")}})), noAnswer());
}

void TestPaymentServerClient::tlsRefusals_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("self-signed, not trusted: system store only") << "untrusted";
    QTest::newRow("another server's self-signed certificate") << "other certificate";
    QTest::newRow("issued by another authority") << "other authority";
    QTest::newRow("issued for another host name") << "other host";
    QTest::newRow("expired") << "expired";
    QTest::newRow("plain HTTP on the port") << "plain";
}

void TestPaymentServerClient::tlsRefusals()
{
    // Every call, the charge (sent by its own HTTP client) included, refuses the peer before
    // a request reaches the server's application layer, and ends as a call without answer.
    QFETCH(QString, failure);
    // Declared outside the branches so that the server is still running when the calls are made
    // further down.
    std::unique_ptr<sandbox::SandboxServer> server;
    LocalHttpServer plain;
    const Identity trustedAuthority = authority(QStringLiteral("Autoridade da loja"));
    // Starts a server with the given identity and makes it the current one, trusting only the
    // given certificates beside the system's. Without an identity the server presents a
    // self-signed certificate.
    auto serveAs = [&](std::optional<Identity> identity, QList<QSslCertificate> trust) {
        sandbox::SandboxOptions options;
        options.identity = std::move(identity);
        server = std::make_unique<sandbox::SandboxServer>(options);
        QVERIFY(server->start());
        ServerSettings::setCurrent({server->address(), std::move(trust)});
    };
    if (failure == QLatin1String("untrusted")) {
        serveAs(std::nullopt, {});
    } else if (failure == QLatin1String("other certificate")) {
        // Needed only for its certificate: it may stop at the end of this branch, while the calls
        // go to the server started by serveAs().
        sandbox::SandboxServer other;
        QVERIFY(other.start());
        serveAs(std::nullopt, {other.certificate()});
    } else if (failure == QLatin1String("other authority")) {
        // The address matches and the certificate is in date, so the unknown issuer is the only
        // ground for refusal.
        serveAs(issuedBy(authority(QStringLiteral("Outra autoridade")), QStringLiteral("IP:127.0.0.1")),
                {trustedAuthority.certificate});
    } else if (failure == QLatin1String("other host")) {
        serveAs(issuedBy(trustedAuthority, QStringLiteral("DNS:pagamentos.example.com.br")),
                {trustedAuthority.certificate});
    } else if (failure == QLatin1String("expired")) {
        // Issuer and address are both right here, which leaves the dates as the only ground for
        // refusal.
        serveAs(issuedBy(trustedAuthority, QStringLiteral("IP:127.0.0.1"), -1), {trustedAuthority.certificate});
    } else {
        QVERIFY(plain.listen());
        // Valid answers are ready on every path, so a client that fell back to plain HTTP would
        // succeed and be caught by the comparisons below.
        for (const QString &call : allCalls)
            plain.serve(pathOf(call), {200, "application/json", "{}"});
        // A plain server waits for a request line that never comes: the deadline ends the
        // wait, shortened here.
        ServerSettings settings{QStringLiteral("127.0.0.1:%1").arg(plain.port()), {trustedAuthority.certificate}};
        // Each of the three calls waits out this time in turn, so the row takes about six seconds.
        settings.requestDeadlineMs = 2000;
        ServerSettings::setCurrent(settings);
    }
    // A failed QVERIFY inside serveAs() returns only from the lambda, so without this check the
    // test would go on with no running server.
    if (QTest::currentTestFailed())
        return;

    for (const QString &call : allCalls) {
        QCOMPARE(compact(run(call, {{QStringLiteral("access_code"), QStringLiteral("segredo")}})), noAnswer());
        // In the rows that do not use the plain server this is zero anyway, as it never listens.
        QCOMPARE(plain.requestCount(pathOf(call)), 0);
    }
    // Null in the plain HTTP row, where no sandbox server is started.
    if (server)
        QCOMPARE(server->receivedRequests().size(), 0);
}

void TestPaymentServerClient::certificateFromATrustedAuthorityIsAccepted()
{
    // The other side of the refusals: the same chain, trusted and valid, is accepted.
    const Identity shop = authority(QStringLiteral("Autoridade da loja"));
    sandbox::SandboxOptions options;
    // Issued for the same address as in the refused rows, so trust in the issuer is what makes the
    // difference.
    options.identity = issuedBy(shop, QStringLiteral("IP:127.0.0.1"));
    sandbox::SandboxServer server(options);
    QVERIFY(server.start());
    ServerSettings::setCurrent({server.address(), {shop.certificate}});
    for (const QString &call : allCalls)
        server.scriptNext(pathOf(call), {200, "application/json", R"({"status":true})"});
    for (const QString &call : allCalls) {
        const ResultMap result = run(call, {{QStringLiteral("access_code"), QStringLiteral("segredo")}});
        QVERIFY2(result.success(), qPrintable(call + QLatin1Char(' ') + QString::fromUtf8(compact(result))));
    }
    // One request for each call in allCalls, so none was repeated after the handshake.
    QCOMPARE(server.receivedRequests().size(), 3);
}

void TestPaymentServerClient::systemAuthoritiesAreTrustedBesideTheServers()
{
    // A server configured with authorities of its own, whose certificate comes from one of
    // the system's instead: reading calls are first made trusting the server's authorities
    // alone, refused before anything is sent, and made again with the system's. Each call
    // reaches the server once.
    QVERIFY(m_systemAuthority);
    sandbox::SandboxOptions options;
    options.identity = issuedBy(*m_systemAuthority, QStringLiteral("IP:127.0.0.1"));
    sandbox::SandboxServer server(options);
    QVERIFY(server.start());
    // The list must not be empty: an unrelated authority in it is what makes the first attempt
    // fail and the second one necessary.
    ServerSettings::setCurrent({server.address(), {authority(QStringLiteral("Autoridade da loja")).certificate}});
    for (const QString &call : allCalls)
        server.scriptNext(pathOf(call), {200, "application/json", R"({"status":true})"});
    for (const QString &call : allCalls) {
        const ResultMap result = run(call, {{QStringLiteral("access_code"), QStringLiteral("segredo")}});
        QVERIFY2(result.success(), qPrintable(call + QLatin1Char(' ') + QString::fromUtf8(compact(result))));
    }
    // The attempts refused during the handshake leave no trace here, so two attempts for a call
    // still count as one request.
    QCOMPARE(server.receivedRequests().size(), 3);
}

void TestPaymentServerClient::chargeLooksAuthoritiesUpInTheSystemFolder()
{
    // The charge finds the system's authorities in its hashed folder (named here by
    // SSL_CERT_DIR, as OpenSSL reads it) instead of parsing the whole store: an authority
    // that is only there is trusted, and a folder without it refuses the server.
    const Identity system = authority(QStringLiteral("Autoridade do sistema"));
    sandbox::SandboxOptions options;
    options.identity = issuedBy(system, QStringLiteral("IP:127.0.0.1"));
    sandbox::SandboxServer server(options);
    QVERIFY(server.start());
    // No extra authorities, which leaves the system's as the only possible source of trust.
    ServerSettings::setCurrent({server.address(), {}});

    // Writes a certificate the way OpenSSL looks it up in a folder: in PEM, under its subject's
    // hash as eight hex digits with a numeric suffix. A hash of 0x1a2b3c gives 001a2b3c.0; without
    // the leading zeros the file would not be found.
    const auto hashedFolderWith = [](QTemporaryDir &folder, const QSslCertificate &certificate) {
        const QByteArray der = certificate.toDer();
        // d2i_X509 moves the pointer it is given past what it read, so it gets this separate one
        // instead of the array's own.
        const auto *bytes = reinterpret_cast<const unsigned char *>(der.constData());
        X509 *x509 = d2i_X509(nullptr, &bytes, long(der.size()));
        const QString name = QStringLiteral("%1.0").arg(X509_subject_name_hash(x509), 8, 16, QLatin1Char('0'));
        // d2i_X509 allocated the object and the caller owns it, so it is freed once the hash has
        // been taken.
        X509_free(x509);
        QFile file(folder.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(certificate.toPem()) > 0;
    };
    QTemporaryDir withAuthority;
    QTemporaryDir withAnother;
    QVERIFY(hashedFolderWith(withAuthority, system.certificate));
    QVERIFY(hashedFolderWith(withAnother, authority(QStringLiteral("Outra autoridade")).certificate));
    // Empty both when the variable is unset and when it is set to nothing. The guard below treats
    // the two alike and removes it.
    const QByteArray before = qgetenv("SSL_CERT_DIR");
    // A failed check returns from the test at once, so the variable is restored by a guard and not
    // by a last line that might be skipped.
    const auto restore = qScopeGuard([&before] {
        if (before.isEmpty())
            qunsetenv("SSL_CERT_DIR");
        else
            qputenv("SSL_CERT_DIR", before);
    });

    const RequestParameters parameters{{QStringLiteral("access_code"), QStringLiteral("segredo")}};
    // The folder without the authority comes first, while nothing is scripted, and the server must
    // have seen no request. The second call then differs only in the folder, so its success comes
    // from the lookup and shows that the variable is read again for a later charge.
    qputenv("SSL_CERT_DIR", QFile::encodeName(withAnother.path()));
    QCOMPARE(compact(run(QStringLiteral("pix"), parameters)), noAnswer());
    QCOMPARE(server.receivedRequests().size(), 0);
    qputenv("SSL_CERT_DIR", QFile::encodeName(withAuthority.path()));
    server.scriptNext(pathOf(QStringLiteral("pix")), {200, "application/json", R"({"status":true})"});
    const ResultMap result = run(QStringLiteral("pix"), parameters);
    QVERIFY2(result.success(), compact(result).constData());
    QCOMPARE(server.receivedRequests().size(), 1);
}

void TestPaymentServerClient::redirectsAreAnswersNotFollowed()
{
    // The payment server and another one sharing its certificate, as a host that took over a
    // port, or a name the certificate also covers, would. Whatever the other one says (a
    // payment confirmed, a point of sale, a charge), a redirect is the payment server's own
    // answer: a status other than 200.
    const std::optional<sandbox::CertificateMaker::Identity> identity =
        sandbox::CertificateMaker::make(QDateTime::currentDateTimeUtc());
    // The identity is optional and is dereferenced below for its certificate.
    QVERIFY(identity);
    sandbox::SandboxOptions options;
    options.identity = identity;
    sandbox::SandboxServer payments(options);
    sandbox::SandboxServer elsewhere(options);
    QVERIFY(payments.start());
    QVERIFY(elsewhere.start());
    ServerSettings::setCurrent({payments.address(), {identity->certificate}});
    // Has the fields that all three calls look for, so a followed redirect would pass for a real
    // success whichever call was made.
    const QByteArray believable = R"({"status":true,"payment_id":7,"point_of_sales_name":"Outra loja"})";
    // The first target changes only the port and leads to the other server. The second changes
    // only the host name and leads back to the payment server.
    const QList<QPair<QString, QString>> targets{
        {QStringLiteral("another port"), QStringLiteral("https://127.0.0.1:%1/api/elsewhere").arg(elsewhere.port())},
        {QStringLiteral("another name"), QStringLiteral("https://localhost:%1/api/elsewhere").arg(payments.port())},
    };
    auto failure = [](int status) {
        return QJsonDocument(QJsonObject{{"success", false}, {"statusCode", status}, {"message", generic}})
            .toJson(QJsonDocument::Compact);
    };
    for (const QString &call : allCalls) {
        // 307 and 308 ask for the same method again, while 303 asks for a GET, so a client may
        // treat them differently. Three calls, five statuses and two targets make 30 combinations.
        for (int status : {301, 302, 303, 307, 308}) {
            for (const auto &[target, location] : targets) {
                // Names the combination in failure messages, since these loops are not data rows
                // that Qt Test would name.
                const QString row = QStringLiteral("%1 %2 to %3").arg(call).arg(status).arg(target);
                payments.clearReceivedRequests();
                elsewhere.clearReceivedRequests();
                sandbox::ScriptedAnswer redirect{status, "application/json", "{}"};
                redirect.headers = {{"Location", location.toUtf8()}};
                payments.scriptNext(pathOf(call), redirect);
                // Both servers can answer the target path, so a followed redirect would find a
                // welcome instead of an error that might hide it.
                payments.scriptNext(QStringLiteral("/api/elsewhere"),
                                    {200, "application/json", believable, 0, false, 0});
                elsewhere.scriptNext(QStringLiteral("/api/elsewhere"),
                                     {200, "application/json", believable, 0, false, 0});
                const ResultMap result = run(call, {{QStringLiteral("payment_id"), QStringLiteral("7")}});
                QVERIFY2(compact(result) == failure(status), qPrintable(row + QLatin1Char(' ') + compact(result)));
                // The localhost target is this same server, so following it would show up here as
                // a second request.
                QVERIFY2(payments.receivedRequests().size() == 1, qPrintable(row));
                QVERIFY2(elsewhere.receivedRequests().isEmpty(), qPrintable(row));
                // The target answers stay unused when all goes well and are removed so that the
                // next combination starts without them.
                payments.clearScripts();
                elsewhere.clearScripts();
            }
        }
    }
}

void TestPaymentServerClient::chargeIsSentAtMostOnce()
{
    // The server drops every connection without answering, as one that created the charge
    // and then lost the link would: the charge request reaches it exactly once.
    m_server->scriptNext(pathOf("pix"), {200, "application/json", "{}", 0, true, 0});
    const ResultMap result = run(QStringLiteral("pix"), {{QStringLiteral("value"), QStringLiteral("1050")},
                                                         {QStringLiteral("access_code"), QStringLiteral("segredo")}});
    QCOMPARE(compact(result), noAnswer());
    const QList<sandbox::ReceivedRequest> received = m_server->receivedRequests();
    // Sending it again could charge twice, since the caller cannot tell a charge lost before the
    // server from one whose answer was lost. The GET calls, which Qt may resend, are not held to
    // this count.
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.first().method, QByteArray("POST"));
    QCOMPARE(received.first().path, pathOf("pix"));
}

void TestPaymentServerClient::aNewContextChargesAfterOneThatQuit()
{
    // Uses a demo access code because nothing is scripted here: the sandbox itself has to accept
    // the second charge.
    const RequestParameters charge{
        {QStringLiteral("value"), QStringLiteral("1050")},
        {QStringLiteral("access_code"), sandbox::SandboxServer::demoAccessCodes().first().first}};
    {
        AppContext quitting;
        // Set again inside each new context, since init() did so before this one existed.
        ServerSettings::setCurrent(m_trusted);
        // What the application does as it quits: every charge request ends at once, unsent.
        OneAttemptRequest::abortAll();
        // This charge starts after abortAll(), so the abort also covers requests made later in the
        // same context, and they end as calls without answer.
        QCOMPARE(compact(run(QStringLiteral("pix"), charge)), noAnswer());
        QCOMPARE(m_server->receivedRequests().size(), 0);
    }
    // The next context (the next root, the next test) has request workers of its own.
    AppContext next;
    ServerSettings::setCurrent(m_trusted);
    QVERIFY(run(QStringLiteral("pix"), charge).success());
    // Counts the second charge alone, the aborted one having never arrived.
    QCOMPARE(m_server->receivedRequests().size(), 1);
}

void TestPaymentServerClient::answerLargerThanTheLimitIsNoAnswer()
{
    ServerSettings limited = m_trusted;
    // Both limits are lowered because the sign-in, which brings the history, is otherwise allowed
    // far more than the other calls.
    limited.maxAnswerBytes = 256 * 1024;
    limited.maxHistoryAnswerBytes = 256 * 1024;
    ServerSettings::setCurrent(limited);
    // 300 * 1024 letters and 14 bytes around them make 307214 bytes, over the limit of 262144. The
    // other body, with 204800 letters, stays below it.
    const QByteArray large = "{\"message\":\"" + QByteArray(300 * 1024, 'a') + "\"}";
    const QByteArray fits = "{\"status\":true,\"message\":\"" + QByteArray(200 * 1024, 'a') + "\"}";
    for (const QString &call : allCalls) {
        m_server->scriptNext(pathOf(call), {200, "application/json", large});
        QCOMPARE(compact(run(call, {{QStringLiteral("k"), QStringLiteral("v")}})), noAnswer());
        // The same call is made again with a body that fits, which shows that the refusal came
        // from the size and does not affect later calls.
        m_server->scriptNext(pathOf(call), {200, "application/json", fits});
        QVERIFY(run(call, {{QStringLiteral("k"), QStringLiteral("v")}}).success());
    }
}

// Uses the limits that m_trusted has by default. The rows sit on both sides of the boundary:
// 1048576 bytes are still accepted and 1048577 are not.
void TestPaymentServerClient::chargeAndCheckAnswersStopAtOneMebibyte_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<bool>("answered");
    for (const char *call : {"pix", "verify"}) {
        QTest::addRow("%s, 1 MiB", call) << QString::fromLatin1(call) << qsizetype(1024 * 1024) << true;
        QTest::addRow("%s, 1 MiB and a byte", call) << QString::fromLatin1(call) << qsizetype(1024 * 1024 + 1) << false;
    }
    // The point of sale's answer brings the whole history: far more is allowed.
    QTest::addRow("login, 3 MiB") << QStringLiteral("login") << qsizetype(3 * 1024 * 1024) << true;
}

void TestPaymentServerClient::chargeAndCheckAnswersStopAtOneMebibyte()
{
    QFETCH(QString, call);
    QFETCH(qsizetype, size);
    QFETCH(bool, answered);
    const QByteArray head = "{\"status\":true,\"message\":\"";
    // The 2 stands for the closing quote and brace. For 1 MiB, 1048576 less the 26 bytes of the
    // head and these 2 leaves 1048548 letters.
    const QByteArray body = head + QByteArray(size - head.size() - 2, 'a') + "\"}";
    QCOMPARE(body.size(), size);
    m_server->scriptNext(pathOf(call), {200, "application/json", body});
    const ResultMap result = run(call, {{QStringLiteral("k"), QStringLiteral("v")}});
    if (answered)
        QVERIFY(result.success());
    else
        QCOMPARE(compact(result), noAnswer());
}

void TestPaymentServerClient::onlyTheChargePrintsItsAddress()
{
    m_server->scriptNext(pathOf("login"), {200, "application/json", "{}"});
    m_server->scriptNext(pathOf("verify"), {200, "application/json", "{}"});
    // A failing charge, to show that printing does not wait for a good answer.
    m_server->scriptNext(pathOf("pix"), {500, "application/json", "{}"});
    run(QStringLiteral("login"), {{QStringLiteral("access_code"), QStringLiteral("segredo")}});
    run(QStringLiteral("verify"), {{QStringLiteral("payment_id"), 5}});
    // Checked before the charge is made, while any line could only have come from the sign-in or
    // the verification.
    QCOMPARE(m_printed, QStringList());
    run(QStringLiteral("pix"), {{QStringLiteral("value"), QStringLiteral("1050")},
                                {QStringLiteral("access_code"), QStringLiteral("segredo")}});
    // Printed even when the charge then fails, and without the parameters.
    QCOMPARE(m_printed, QStringList{QStringLiteral("https://%1/api/pix-app").arg(m_server->address())});
}

// The tests above replace the output with a sink; this one covers the default path down to the
// stream itself.
void TestPaymentServerClient::chargeAddressGoesToStandardOutput()
{
    // Removes the sink from init(), which would otherwise take the line before it reaches standard
    // output.
    ConsoleLine::setSink({});
    StreamCapture capture(stdout);
    QVERIFY(capture.isCapturing());
    m_server->scriptNext(pathOf("pix"), {200, "application/json", "{}"});
    const ResultMap result = run(QStringLiteral("pix"), {{QStringLiteral("value"), QStringLiteral("1050")},
                                                         {QStringLiteral("access_code"), QStringLiteral("segredo")}});
    // Ends the capture before the results are checked, because Qt Test also reports on standard
    // output and its text would mix with the line being compared.
    const QByteArray printed = capture.finish();

    QVERIFY2(result.success(), compact(result).constData());
    QCOMPARE(printed, QStringLiteral("https://%1/api/pix-app\n").arg(m_server->address()).toUtf8());
}

void TestPaymentServerClient::callsRunSideBySide()
{
    // Two calls in flight at once (the verification answers late) must not mix their answers.
    m_server->scriptNext(pathOf("verify"), {200, "application/json", R"({"status":true})", 300});
    m_server->scriptNext(pathOf("login"), {200, "application/json", R"({"fantasy_name":"Rápida"})"});
    // QCoro tasks start as soon as they are created, so both requests are under way before either
    // is waited for.
    auto verification = implementGetPaymentVerification({{QStringLiteral("payment_id"), 1}});
    auto signIn = implementAuthToLogin({{QStringLiteral("access_code"), QStringLiteral("x")}});
    // Waits first for the call that started second: its answer comes first and must not be taken
    // for the verification's.
    const ResultMap login = QCoro::waitFor(signIn);
    const ResultMap verified = QCoro::waitFor(verification);
    QVERIFY2(login.success(), compact(login).constData());
    QCOMPARE(login.data().toObject().value(QStringLiteral("fantasy_name")), QJsonValue(QStringLiteral("Rápida")));
    QCOMPARE(verified.status(), QJsonValue(true));
}

void TestPaymentServerClient::wrongParameterTypePropagates()
{
    // A caller's mistake is not a server failure: it reaches the caller and nothing is sent.
    const QString error =
        QCoro::waitFor(errorOf(implementGetPaymentVerification({{QStringLiteral("payment_id"), 1.5}})));
    QVERIFY(error.contains(QStringLiteral("payment_id")));
    QCOMPARE(m_server->receivedRequests().size(), 0);
}

// Provides a main() with a QCoreApplication, whose event loop the calls and servers need, and no
// window system. The include that follows brings in the moc output, required because the class
// with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestPaymentServerClient)
#include "tst_PaymentServerClient.moc"
