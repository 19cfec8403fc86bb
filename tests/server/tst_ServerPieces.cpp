/*
 * Checks the small pieces around a server request without sending one: the addresses built from
 * the settings, the encoding of parameters into a query, the message chosen for a failed answer,
 * the test for a JSON content type, and the map handed back as a result. Most checks are tables: a
 * `_data` slot fills rows of input and expected output, and the slot of the same name runs once
 * per row. Answers are built by hand from a status and a JSON body. The address check swaps the
 * shared current settings and puts the saved ones back at its end.
 */
#include "base/DataError.h"
#include "server/AppConfig.h"
#include "server/ErrorMessage.h"
#include "server/QueryString.h"
#include "server/ResultMap.h"
#include "server/ServerCall.h"
#include "server/ServerSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

// Lets the tables hold these types as columns: addColumn and QFETCH pass values through Qt's
// meta-type system.
Q_DECLARE_METATYPE(RequestParameters)
Q_DECLARE_METATYPE(std::optional<HttpAnswer>)

namespace {

// The array around the text lets a bare value such as `true` parse as well, since QJsonDocument
// takes just an object or array at the top level. Text that does not parse gives an undefined
// value, not an error.
QJsonValue parsed(const char *json)
{
    return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().first();
}

} // namespace

// QTest pairs slots by name, so renaming one without its `_data` partner leaves it without rows,
// and its QFETCH fails.
class TestServerPieces : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void appConfigFollowsTheCurrentSettings();
    void queryString_data();
    void queryString();
    void queryStringRejectsOtherValueTypes();
    void parametersAppendedToTheUrl_data();
    void parametersAppendedToTheUrl();
    void errorMessage_data();
    void errorMessage();
    void jsonContentTypes_data();
    void jsonContentTypes();
    void resultOf_data();
    void resultOf();
    void resultMapAccessors();
};

void TestServerPieces::appConfigFollowsTheCurrentSettings()
{
    // The current settings are static, so other code in the process sees the change made below
    // until these are put back.
    const ServerSettings saved = ServerSettings::current();
    ServerSettings::setCurrent({QStringLiteral("pagamentos.example:8443"), {}});
    const AppConfig config;
    QCOMPARE(config.serverAddress, QStringLiteral("pagamentos.example:8443"));
    QCOMPARE(config._requestsUrls.size(), 3);
    QCOMPARE(config.url("get-point-of-sale"), QStringLiteral("https://pagamentos.example:8443/api/get-point-of-sale"));
    QCOMPARE(config.url("pix-app"), QStringLiteral("https://pagamentos.example:8443/api/pix-app"));
    QCOMPARE(config.url("verify-transaction"),
             QStringLiteral("https://pagamentos.example:8443/api/verify-transaction"));
    // A name with no configured address throws instead of giving a URL that would fail later.
    QVERIFY_THROWS_EXCEPTION(DataError, config.url("login"));

    // Read anew each time one is made.
    ServerSettings::setCurrent({QStringLiteral("127.0.0.1:1234"), {}});
    QCOMPARE(AppConfig().url("pix-app"), QStringLiteral("https://127.0.0.1:1234/api/pix-app"));
    ServerSettings::setCurrent(saved);
}

void TestServerPieces::queryString_data()
{
    QTest::addColumn<RequestParameters>("parameters");
    QTest::addColumn<QByteArray>("expected");

    // "value" stands before "access_code", so a container that sorts its keys would fail this row.
    QTest::newRow("caller's order kept") << RequestParameters{{"value", "1050"}, {"access_code", "abc"}}
                                         << QByteArray("value=1050&access_code=abc");
    // A space becomes `+`, so a real `+` must become `%2B`, or the two would read the same on the
    // other side.
    QTest::newRow("reserved characters") << RequestParameters{{"access_code", "a&b=c+d e/f?g#h%i"}}
                                         << QByteArray("access_code=a%26b%3Dc%2Bd+e%2Ff%3Fg%23h%25i");
    // Each byte of the UTF-8 form is escaped on its own: ç gives two escapes, € gives three.
    QTest::newRow("UTF-8") << RequestParameters{{"access_code", "ação €"}}
                           << QByteArray("access_code=a%C3%A7%C3%A3o+%E2%82%AC");
    QTest::newRow("unreserved kept") << RequestParameters{{"k", "AZaz09-._~"}} << QByteArray("k=AZaz09-._~");
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold: an id passed
    // through a double would come out ending in 992.
    QTest::newRow("integers in decimal") << RequestParameters{{"payment_id", qint64(9007199254740993)},
                                                              {"n", -7},
                                                              {"u", 42u}}
                                         << QByteArray("payment_id=9007199254740993&n=-7&u=42");
    QTest::newRow("keys encoded too") << RequestParameters{{"a b&", "1"}} << QByteArray("a+b%26=1");
    // An empty value keeps its key and the equals sign; the parameter is not dropped.
    QTest::newRow("empty text") << RequestParameters{{"access_code", ""}} << QByteArray("access_code=");
    QTest::newRow("none") << RequestParameters{} << QByteArray();
}

void TestServerPieces::queryString()
{
    QFETCH(RequestParameters, parameters);
    QFETCH(QByteArray, expected);
    QCOMPARE(QueryString::encode(parameters), expected);
}

// Just texts and integers have an agreed written form here. A fraction, a bool, raw bytes or an
// invalid QVariant throws, so a caller must turn such a value into text first.
void TestServerPieces::queryStringRejectsOtherValueTypes()
{
    QVERIFY_THROWS_EXCEPTION(DataError, QueryString::encode({{"value", 10.5}}));
    QVERIFY_THROWS_EXCEPTION(DataError, QueryString::encode({{"flag", true}}));
    QVERIFY_THROWS_EXCEPTION(DataError, QueryString::encode({{"raw", QByteArray("x")}}));
    QVERIFY_THROWS_EXCEPTION(DataError, QueryString::encode({{"none", QVariant()}}));
}

void TestServerPieces::parametersAppendedToTheUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<RequestParameters>("parameters");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("after ?") << "https://127.0.0.1:1/api/pix-app"
                             << RequestParameters{{"value", "100"}, {"access_code", "x y+z"}}
                             << QByteArray("https://127.0.0.1:1/api/pix-app?value=100&access_code=x+y%2Bz");
    // The address already has a `?`, so the parameters join with `&`. The `%25` also shows that
    // QUrl does not encode a second time, which would give `%2525`.
    QTest::newRow("after & when there is a query")
        << "https://h/api/x?v=1" << RequestParameters{{"a", "%"}} << QByteArray("https://h/api/x?v=1&a=%25");
    // No parameters leave the address untouched, without a trailing `?`.
    QTest::newRow("no parameters") << "https://h/api/x" << RequestParameters{} << QByteArray("https://h/api/x");
}

void TestServerPieces::parametersAppendedToTheUrl()
{
    QFETCH(QString, url);
    QFETCH(RequestParameters, parameters);
    QFETCH(QByteArray, expected);
    QCOMPARE(QueryString::withParameters(url, parameters).toEncoded(), expected);
}

// The rows fix an order of choice: a non-null "message" in the body, then "error", then the text
// for the status, then the generic text.
void TestServerPieces::errorMessage_data()
{
    QTest::addColumn<std::optional<HttpAnswer>>("answer");
    QTest::addColumn<QString>("expected");

    const QString generic = QStringLiteral("Algo deu errado, tente novamente mais tarde!");
    QTest::newRow("no answer") << std::optional<HttpAnswer>() << generic;
    QTest::newRow("message wins") << std::optional<HttpAnswer>(
                                         {401, parsed(R"({"message": "Código inválido", "error": "x"})")})
                                  << "Código inválido";
    // A null "message" counts as absent, so "error" is used.
    QTest::newRow("null message, error") << std::optional<HttpAnswer>(
                                                {401, parsed(R"({"message": null, "error": "Negado"})")})
                                         << "Negado";
    QTest::newRow("message over a status text")
        << std::optional<HttpAnswer>({404, parsed(R"({"message": "Sem venda"})")}) << "Sem venda";
    // Being present and not null is what counts: the empty text wins over the 422 text.
    QTest::newRow("empty message is still a message")
        << std::optional<HttpAnswer>({422, parsed(R"({"message": ""})")}) << "";
    QTest::newRow("non-text error") << std::optional<HttpAnswer>({401, parsed(R"({"error": true})")}) << "true";
    QTest::newRow("empty object") << std::optional<HttpAnswer>({401, parsed("{}")}) << generic;
    QTest::newRow("400") << std::optional<HttpAnswer>({400, parsed("{}")})
                         << "Já existe uma conta associada a esse e-mail!";
    QTest::newRow("403") << std::optional<HttpAnswer>({403, QJsonValue()})
                         << "Código 403\nNão foi possível obter os dados, pois não é permitido!";
    // The word "message" inside a text body means nothing; fields are looked up in an object
    // alone, so the status decides.
    QTest::newRow("404 html") << std::optional<HttpAnswer>({404, QJsonValue("<html>message</html>")})
                              << "Código 404\nPágina não encontrada!";
    QTest::newRow("422") << std::optional<HttpAnswer>({422, parsed("{}")}) << "Dados inválidos!";
    // The object inside the array is not searched either.
    QTest::newRow("array body") << std::optional<HttpAnswer>({422, parsed(R"([{"message": "x"}])")})
                                << "Dados inválidos!";
    QTest::newRow("other status") << std::optional<HttpAnswer>({500, QJsonValue()}) << generic;
    QTest::newRow("201") << std::optional<HttpAnswer>({201, parsed(R"({"id": 1})")}) << generic;
}

void TestServerPieces::errorMessage()
{
    QFETCH(std::optional<HttpAnswer>, answer);
    QFETCH(QString, expected);
    QCOMPARE(getErrorMessage(answer), expected);
}

void TestServerPieces::jsonContentTypes_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<bool>("json");
    QTest::newRow("application/json") << QByteArray("application/json") << true;
    QTest::newRow("with charset") << QByteArray("application/json; charset=utf-8") << true;
    QTest::newRow("text/json") << QByteArray("text/json") << true;
    QTest::newRow("+json") << QByteArray("application/problem+json") << true;
    QTest::newRow("upper case") << QByteArray("Application/JSON") << true;
    QTest::newRow("html") << QByteArray("text/html; charset=utf-8") << false;
    QTest::newRow("plain") << QByteArray("text/plain") << false;
    // The subtype must be json or end in `+json`; starting with "json" is not enough.
    QTest::newRow("json-ish") << QByteArray("application/jsonp") << false;
    QTest::newRow("none") << QByteArray() << false;
}

void TestServerPieces::jsonContentTypes()
{
    QFETCH(QByteArray, contentType);
    QFETCH(bool, json);
    QCOMPARE(ServerCall::isJsonContentType(contentType), json);
}

void TestServerPieces::resultOf_data()
{
    QTest::addColumn<std::optional<HttpAnswer>>("answer");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("200 object") << std::optional<HttpAnswer>({200, parsed(R"({"a": 1})")})
                                << QByteArray(R"({"data":{"a":1},"success":true})");
    // An empty body still gives a "data" key, holding null.
    QTest::newRow("200 empty body") << std::optional<HttpAnswer>({200, QJsonValue()})
                                    << QByteArray(R"({"data":null,"success":true})");
    QTest::newRow("200 text") << std::optional<HttpAnswer>({200, QJsonValue("ok")})
                              << QByteArray(R"({"data":"ok","success":true})");
    // 204 counts as a failure here although HTTP calls it a success; its own status is kept.
    QTest::newRow("204")
        << std::optional<HttpAnswer>({204, QJsonValue()})
        << QByteArray(R"({"message":"Algo deu errado, tente novamente mais tarde!","statusCode":204,"success":false})");
    // With no answer there is no status to pass on, so 500 stands in.
    QTest::newRow("no answer")
        << std::optional<HttpAnswer>()
        << QByteArray(R"({"message":"Algo deu errado, tente novamente mais tarde!","statusCode":500,"success":false})");
}

void TestServerPieces::resultOf()
{
    QFETCH(std::optional<HttpAnswer>, answer);
    QFETCH(QByteArray, expected);
    // The function passed in builds the map for a success; resultOf itself builds the failure.
    const ResultMap result = ServerCall::resultOf(answer, &ResultMap::successWithData);
    // QJsonObject writes its keys sorted, so the expected texts list them alphabetically whatever
    // the order of insertion.
    QCOMPARE(QJsonDocument(result.toJson()).toJson(QJsonDocument::Compact), expected);
}

void TestServerPieces::resultMapAccessors()
{
    const ResultMap failure = ResultMap::failure(404, QStringLiteral("Código 404\nPágina não encontrada!"));
    QVERIFY(!failure.success());
    QCOMPARE(failure.statusCode(), std::optional<int>(404));
    QCOMPARE(failure.message(), std::optional<QString>(QStringLiteral("Código 404\nPágina não encontrada!")));
    QVERIFY(failure.data().isUndefined());

    // Controllers build maps of the same convention, with a message that may be null.
    ResultMap refused(QJsonObject{{"success", false}});
    // The key now exists with a null value: contains() sees it, while message() gives nullopt,
    // just as statusCode() does for its missing key.
    refused.insert(QStringLiteral("message"), QJsonValue());
    QVERIFY(refused.contains(QStringLiteral("message")));
    QCOMPARE(refused.message(), std::nullopt);
    QCOMPARE(refused.statusCode(), std::nullopt);

    // The value goes under "status" and no "data" key is made, unlike successWithData.
    const ResultMap verified = ResultMap::successWithStatus(QJsonValue(true));
    QVERIFY(verified.success());
    QCOMPARE(verified.status(), QJsonValue(true));
    QVERIFY(!verified.contains(QStringLiteral("data")));
}

// Runs without an application object, so a slot added here cannot rely on an event loop.
QTEST_APPLESS_MAIN(TestServerPieces)
#include "tst_ServerPieces.moc"
