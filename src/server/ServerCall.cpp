#include "server/ServerCall.h"

#include "server/ErrorMessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

#include <QCoroNetworkReply>

#include <memory>

namespace {

// The coroutine resumes inside the reply's finished signal: let the event loop delete.
struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};

const QList<QSslCertificate> &systemCaCertificates()
{
    // Read once: parsing the whole system store for every request would be wasted work.
    static const QList<QSslCertificate> certificates = QSslConfiguration::systemCaCertificates();
    return certificates;
}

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
    const QString text = QString::fromUtf8(reply->readAll()); // malformed bytes become U+FFFD
    if (text.isEmpty())
        co_return answer;
    if (!isJsonContentType(reply->rawHeader("Content-Type"))) {
        answer.body = text;
        co_return answer;
    }
    // Wrapped in an array so that any JSON value parses, not only objects and arrays.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + QByteArray("]"), &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        co_return std::nullopt;
    answer.body = document.array().first();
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
