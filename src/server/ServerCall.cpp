#include "server/ServerCall.h"

#include "server/ErrorMessage.h"
#include "server/ServerSettings.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

#include <QCoroNetworkReply>

#include <algorithm>
#include <future>
#include <memory>

namespace {

// The coroutine resumes inside the reply's finished signal: let the event loop delete.
struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};

QList<QSslCertificate> readSystemCaCertificates()
{
#ifdef Q_OS_LINUX
    // Qt reads every file of the system's certificate folders, and on Debian-like systems
    // that is every authority twice: in the bundle and in a file of its own. Where a bundle
    // exists it holds them all, so it alone is read.
    for (const char *bundle : {"/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt"}) {
        QList<QSslCertificate> certificates = QSslCertificate::fromPath(QString::fromLatin1(bundle), QSsl::Pem,
                                                                        QSslCertificate::PatternSyntax::FixedString);
        if (!certificates.isEmpty())
            return certificates;
    }
#endif
    return QSslConfiguration::systemCaCertificates();
}

// Parsing the system store takes a good fraction of a second on a slow machine: it is read
// once, on a thread of its own from the moment preloadTrust() asks for it.
std::shared_future<QList<QSslCertificate>> &systemCaLoad()
{
    static std::shared_future<QList<QSslCertificate>> load =
        std::async(std::launch::async, readSystemCaCertificates).share();
    return load;
}

const QList<QSslCertificate> &systemCaCertificates()
{
    return systemCaLoad().get();
}

// The body as JSON: any JSON value, not only an object or an array. None when it does not parse.
std::optional<QJsonValue> jsonBody(const QByteArray &bytes)
{
    // An object or an array is parsed from the received bytes as they are: a large history
    // is not copied into UTF-16 and back first. Malformed UTF-8 takes the path below, where
    // it becomes U+FFFD as in any other text.
    const qsizetype start = std::find_if(bytes.cbegin(), bytes.cend(),
                                         [](char c) { return c != ' ' && c != '\t' && c != '\n' && c != '\r'; }) -
                            bytes.cbegin();
    if (start < bytes.size() && (bytes.at(start) == '{' || bytes.at(start) == '[')) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        if (error.error == QJsonParseError::NoError)
            return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
        if (error.error != QJsonParseError::IllegalUTF8String)
            return std::nullopt;
    }
    // Wrapped in an array so that any JSON value parses, not only objects and arrays.
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray("[") + QString::fromUtf8(bytes).toUtf8() + QByteArray("]"), &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return std::nullopt;
    return document.array().first();
}

} // namespace

void ServerCall::preloadTrust()
{
    if (!ServerSettings::current().extraCaCertificates.isEmpty())
        systemCaLoad();
}

namespace {

// True when the reply carries an HTTP answer we can judge by its status; false for
// failures below HTTP (connection, TLS, redirects, an answer cut short or garbled), where
// there is no answer. Qt reports a 4xx/5xx status as an error code too (400 as
// ProtocolInvalidOperationError, 407 as ProxyAuthenticationRequiredError, ...): those are
// answers.
bool hasHttpAnswer(QNetworkReply *reply)
{
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return false;
    const QNetworkReply::NetworkError error = reply->error();
    const bool networkLayer = error > QNetworkReply::NoError && error <= QNetworkReply::UnknownNetworkError;
    return !networkLayer && error != QNetworkReply::ProtocolFailure;
}

} // namespace

bool ServerCall::isJsonContentType(const QByteArray &contentType)
{
    const qsizetype semicolon = contentType.indexOf(';');
    const QByteArray mime = (semicolon < 0 ? contentType : contentType.left(semicolon)).trimmed().toLower();
    return mime == "application/json" || mime == "text/json" || mime.endsWith("+json");
}

QCoro::Task<std::optional<HttpAnswer>> ServerCall::send(AppConfig config, QString url, QByteArray method,
                                                        RequestParameters parameters)
{
    QNetworkRequest request(QueryString::withParameters(url, parameters));
    request.setRawHeader("Accept", "application/json");
    request.setTransferTimeout(0);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    if (!config.extraCaCertificates.isEmpty()) {
        // Setting the list replaces the system store, so it is put back in explicitly.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(systemCaCertificates() + config.extraCaCertificates);
        request.setSslConfiguration(tls);
    }

    const std::unique_ptr<QNetworkAccessManager, DeleteLater> manager(new QNetworkAccessManager);
    manager->setTransferTimeout(0);
    // sendCustomRequest, not post(): post() would add a Content-Type to the empty body.
    QNetworkReply *reply = method == "GET" ? manager->get(request) : manager->sendCustomRequest(request, method);
    const std::unique_ptr<QNetworkReply, DeleteLater> replyOwner(reply);
    // A server that accepts the connection and never answers (or answers a byte a minute)
    // must not keep the operator waiting for ever: past the deadline the request ends as
    // one without an answer.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline.start(std::max(1, config.requestDeadlineMs));
    co_await reply;
    deadline.stop();

    if (!hasHttpAnswer(reply))
        co_return std::nullopt;

    HttpAnswer answer;
    answer.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray bytes = reply->readAll();
    if (bytes.isEmpty())
        co_return answer;
    if (!isJsonContentType(reply->rawHeader("Content-Type"))) {
        answer.body = QString::fromUtf8(bytes); // malformed bytes become U+FFFD
        co_return answer;
    }
    std::optional<QJsonValue> body = jsonBody(bytes);
    if (!body)
        co_return std::nullopt;
    answer.body = std::move(*body);
    co_return answer;
}

ResultMap ServerCall::resultOf(const std::optional<HttpAnswer> &answer, ResultMap (*onSuccess)(const QJsonValue &body))
{
    if (!answer)
        return ResultMap::failure(500, getErrorMessage(std::nullopt));
    if (answer->statusCode != 200)
        return ResultMap::failure(answer->statusCode, getErrorMessage(answer));
    return onSuccess(answer->body);
}
