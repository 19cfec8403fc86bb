#include "server/ServerCall.h"

#include "server/ErrorMessage.h"
#include "server/OneAttemptRequest.h"
#include "server/PointOfSaleAnswer.h"
#include "server/ServerSettings.h"
#include "server/TrustStore.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <QCoroNetworkReply>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

// The coroutine resumes inside the reply's finished signal: let the event loop delete.
struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};

std::atomic<int> g_inFlight{0};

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

// True when the reply carries an HTTP answer we can judge by its status; false for
// failures below HTTP (connection, TLS, an answer cut short or garbled), where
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

// Room after the body for the JSON reader, which reads in blocks past its end.
constexpr qsizetype readerPadding = 64;
// How much of an answer over the limit is read for the fields before its "transactions".
constexpr qsizetype fieldsLimit = 1024 * 1024;

// The body of one reply as it arrives, within its limit.
struct Receiving {
    QNetworkReply *reply;
    qint64 limit;
    bool fieldsOverLimit;
    RawReply raw;
    bool tooLarge = false;
    bool fieldsWanted = false; // over the limit: reading on only up to "transactions"
    bool fieldsTaken = false;  // and those fields are in raw.body

    void overLimit()
    {
        if (fieldsTaken || tooLarge)
            return;
        if (fieldsOverLimit && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200) {
            fieldsWanted = true;
            takeFields();
            return;
        }
        tooLarge = true;
        reply->abort();
    }

    void sizeBuffer()
    {
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (announced <= 0)
            return;
        if (limit > 0 && announced > limit)
            return overLimit();
        try {
            raw.body.reserve(qsizetype(announced) + readerPadding);
        } catch (const std::bad_alloc &) {
            overLimit(); // more than this computer can hold
        }
    }

    void take()
    {
        const qint64 ready = reply->bytesAvailable();
        if (ready <= 0 || tooLarge || fieldsTaken)
            return;
        if (!fieldsWanted && limit > 0 && raw.body.size() + ready > limit) {
            overLimit();
            if (!fieldsWanted)
                return;
        }
        const qint64 wanted = fieldsWanted ? std::min<qint64>(ready, fieldsLimit - raw.body.size()) : ready;
        const qsizetype at = raw.body.size();
        try {
            raw.body.resize(at + qsizetype(std::max<qint64>(0, wanted)));
        } catch (const std::bad_alloc &) {
            raw.body.truncate(at);
            if (!fieldsWanted)
                overLimit();
            else
                stop();
            return;
        }
        const qint64 read = reply->read(raw.body.data() + at, std::max<qint64>(0, wanted));
        raw.body.truncate(at + std::max<qint64>(0, read));
        if (fieldsWanted)
            takeFields();
    }

    // With the fields before "transactions" in the buffer, keeps them and ends the request.
    void takeFields()
    {
        if (std::optional<QByteArray> fields = fieldsWithoutTransactions(raw.body)) {
            raw.body = std::move(*fields);
            fieldsTaken = true;
            reply->abort();
        } else if (raw.body.size() >= fieldsLimit) {
            stop();
        }
    }

    void stop()
    {
        tooLarge = true;
        fieldsWanted = false;
        reply->abort();
    }
};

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
    const QUrl address = QueryString::withParameters(url, parameters);
    const InFlightScope counted;
    if (method == "GET")
        co_return decode(co_await get(config, address, config.maxAnswerBytes, false));
    // Anything that changes the server's state goes out at most once.
    OneAttemptRequest::Options options;
    options.url = address;
    options.method = method;
    options.extraCaCertificates = config.extraCaCertificates;
    options.deadlineMs = config.requestDeadlineMs;
    options.maxAnswerBytes = config.maxAnswerBytes;
    co_return decode(co_await OneAttemptRequest::send(std::move(options)));
}

QCoro::Task<RawReply> ServerCall::receive(AppConfig config, QString url, RequestParameters parameters, qint64 limit,
                                          bool fieldsOverLimit)
{
    const QUrl address = QueryString::withParameters(url, parameters);
    const InFlightScope counted;
    co_return co_await get(std::move(config), address, limit, fieldsOverLimit);
}

QCoro::Task<RawReply> ServerCall::get(AppConfig config, QUrl address, qint64 limit, bool fieldsOverLimit)
{
    // A server with authorities of its own is first asked trusting those alone: the
    // system's list is neither read nor handed to the connection. A certificate they do
    // not vouch for stops the handshake before anything is sent, and the request is made
    // once more trusting the system's list too.
    if (config.extraCaCertificates.isEmpty())
        co_return co_await sendWithQt(config, address, Trust::SystemAndServer, limit, fieldsOverLimit);
    QElapsedTimer clock;
    clock.start();
    RawReply first = co_await sendWithQt(config, address, Trust::ServerAuthorities, limit, fieldsOverLimit);
    if (!first.certificateRefused)
        co_return first;
    config.requestDeadlineMs = std::max<int>(1, config.requestDeadlineMs - int(clock.elapsed()));
    co_return co_await sendWithQt(config, address, Trust::SystemAndServer, limit, fieldsOverLimit);
}

QCoro::Task<RawReply> ServerCall::sendWithQt(AppConfig config, QUrl address, Trust trust, qint64 limit,
                                             bool fieldsOverLimit)
{
    QNetworkRequest request(address);
    request.setRawHeader("Accept", "application/json");
    request.setTransferTimeout(0);
    // A redirect is the server's answer, never a pointer to where the answer lies: following
    // it would take another server's word (a payment "confirmed" by a host that is not the
    // payment server). A 3xx is judged like any other status that is not 200.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    if (!config.extraCaCertificates.isEmpty())
        request.setSslConfiguration(
            TrustStore::configurationFor(config.extraCaCertificates, trust == Trust::SystemAndServer));

    const std::unique_ptr<QNetworkAccessManager, DeleteLater> manager(new QNetworkAccessManager);
    manager->setTransferTimeout(0);
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = manager->get(request);
    const std::unique_ptr<QNetworkReply, DeleteLater> replyOwner(reply);
    // A server that accepts the connection and never answers (or answers a byte a minute)
    // must not keep the operator waiting for ever: past the deadline the request ends as
    // one without an answer.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline.start(std::max(1, config.requestDeadlineMs));
    // An answer larger than allowed is not kept in memory: it ends as no answer, or, when
    // the fields before "transactions" are wanted, as those fields alone.
    Receiving receiving{reply, limit, fieldsOverLimit};
    if (limit > 0) {
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&receiving](qint64 received, qint64 total) {
            if (received > receiving.limit || total > receiving.limit)
                receiving.overLimit();
        });
    }
    // The body is taken as it arrives, into one buffer sized from the announced length and
    // the reader's padding: a large history is neither held twice (the reply's buffer and
    // ours) nor regrown.
    const QMetaObject::Connection sized =
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&receiving] { receiving.sizeBuffer(); });
    const QMetaObject::Connection taken =
        QObject::connect(reply, &QIODevice::readyRead, reply, [&receiving] { receiving.take(); });
    co_await reply;
    deadline.stop();
    QObject::disconnect(sized);
    QObject::disconnect(taken);

    if (receiving.fieldsTaken) {
        RawReply fields = std::move(receiving.raw);
        fields.answered = true;
        fields.fieldsOnly = true;
        fields.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        fields.contentType = reply->rawHeader("Content-Type");
        co_return fields;
    }
    if (receiving.tooLarge || receiving.fieldsWanted || !hasHttpAnswer(reply)) {
        RawReply none;
        none.certificateRefused = reply->error() == QNetworkReply::SslHandshakeFailedError;
        none.tooLarge = receiving.tooLarge || receiving.fieldsWanted;
        co_return none;
    }
    RawReply &raw = receiving.raw;
    raw.answered = true;
    raw.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    raw.contentType = reply->rawHeader("Content-Type");
    try {
        raw.body += reply->readAll(); // anything not yet taken
    } catch (const std::bad_alloc &) {
        RawReply none;
        none.tooLarge = true;
        co_return none;
    }
    co_return std::move(raw);
}

std::optional<HttpAnswer> ServerCall::decode(const RawReply &raw)
{
    if (!raw.answered)
        return std::nullopt;
    HttpAnswer answer;
    answer.statusCode = raw.statusCode;
    if (raw.body.isEmpty())
        return answer;
    if (!isJsonContentType(raw.contentType)) {
        answer.body = QString::fromUtf8(raw.body); // malformed bytes become U+FFFD
        return answer;
    }
    const std::optional<QJsonValue> body = jsonBody(raw.body);
    if (!body)
        return std::nullopt;
    answer.body = *body;
    return answer;
}

void ServerCall::preloadChangeTransport()
{
    OneAttemptRequest::preload(ServerSettings::current().extraCaCertificates);
}

int ServerCall::requestsInFlight()
{
    return g_inFlight.load();
}

ServerCall::InFlightScope::InFlightScope()
{
    ++g_inFlight;
}

ServerCall::InFlightScope::~InFlightScope()
{
    --g_inFlight;
}

ResultMap ServerCall::resultOf(const std::optional<HttpAnswer> &answer, ResultMap (*onSuccess)(const QJsonValue &body))
{
    if (!answer)
        return ResultMap::failure(500, getErrorMessage(std::nullopt));
    if (answer->statusCode != 200)
        return ResultMap::failure(answer->statusCode, getErrorMessage(answer));
    return onSuccess(answer->body);
}
