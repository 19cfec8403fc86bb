#pragma once

#include "server/AppConfig.h"
#include "server/HttpAnswer.h"
#include "server/QueryString.h"
#include "server/RawReply.h"
#include "server/ResultMap.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <optional>

// One request to the payment server, shared by the endpoint calls. A GET goes through a
// QNetworkAccessManager of its own that is discarded afterwards, so no cookie, cache entry
// or connection is carried from one call to the next (Qt may send it again on a dropped
// connection, which is harmless for a read). Any other method goes out exactly once
// (OneAttemptRequest).
class ServerCall {
public:
    // Sends `method` to `url` with `parameters` in the query string, no body, no content
    // type, "Accept: application/json". A request still running after the configured
    // deadline is aborted and counts as unanswered, and so does an answer larger than the
    // configured limit. Returns the decoded answer, or none when there was no usable
    // answer: a transport or TLS failure, or a body labelled JSON that does not parse.
    static QCoro::Task<std::optional<HttpAnswer>> send(AppConfig config, QString url, QByteArray method,
                                                       RequestParameters parameters);

    // The result map of an answer: success for status 200 only (the body then goes to
    // `onSuccess`), otherwise a failure with the status (500 when there was no answer) and
    // getErrorMessage's text.
    static ResultMap resultOf(const std::optional<HttpAnswer> &answer, ResultMap (*onSuccess)(const QJsonValue &body));

    // A GET as send() makes it, undecoded, for an answer that may be large: taken into one
    // buffer (sized from Content-Length when the server gives it, with room for the reader's
    // padding) up to `limit` bytes. Past the limit the answer is none (tooLarge), or, with
    // `fieldsOverLimit`, only the object's fields before its "transactions" are kept
    // (fieldsOnly), so that a point of sale whose history is too large still signs in.
    static QCoro::Task<RawReply> receive(AppConfig config, QString url, RequestParameters parameters, qint64 limit,
                                         bool fieldsOverLimit);

    // Loads, on a worker thread, what the first request that changes the server's state
    // (the charge) needs and start-up does without: its HTTP library and its authority list.
    static void preloadChangeTransport();

    // True for "application/json", "text/json" and any "…+json" type, parameters ignored.
    static bool isJsonContentType(const QByteArray &contentType);

    // The answer in `raw`: the parsed JSON for a JSON content type, the text otherwise,
    // undefined when empty; none when nothing arrived or labelled JSON does not parse.
    static std::optional<HttpAnswer> decode(const RawReply &raw);

    // Requests sent and not yet completed (tests wait for this to reach zero).
    static int requestsInFlight();
    // Counts as a request in flight while it lives, however it ends: a request from its start
    // to its completion, and work that finishes one, as reading the point of sale's answer
    // does after it has arrived.
    class InFlightScope {
    public:
        InFlightScope();
        ~InFlightScope();
        InFlightScope(const InFlightScope &) = delete;
        InFlightScope &operator=(const InFlightScope &) = delete;
    };

private:
    // Which authorities a request trusts: the server's extra ones alone, or the system's too.
    enum class Trust { ServerAuthorities, SystemAndServer };
    static QCoro::Task<RawReply> sendWithQt(AppConfig config, QUrl address, Trust trust, qint64 limit,
                                            bool fieldsOverLimit);
    static QCoro::Task<RawReply> get(AppConfig config, QUrl address, qint64 limit, bool fieldsOverLimit);
};
