#pragma once

#include "server/AppConfig.h"
#include "server/HttpAnswer.h"
#include "server/QueryString.h"
#include "server/ResultMap.h"

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <optional>

// One request to the payment server, shared by the endpoint calls. Each request gets a
// QNetworkAccessManager of its own that is discarded afterwards, so no cookie, cache entry
// or connection is carried from one call to the next.
class ServerCall {
public:
    // Sends `method` to `url` with `parameters` in the query string, no body, no content
    // type, "Accept: application/json". A request still running after the configured
    // deadline is aborted and counts as unanswered. Returns the decoded answer, or none
    // when there was no usable answer: a transport or TLS failure, or a body labelled
    // JSON that does not parse.
    static QCoro::Task<std::optional<HttpAnswer>> send(AppConfig config, QString url, QByteArray method,
                                                       RequestParameters parameters);

    // The result map of an answer: success for status 200 only (the body then goes to
    // `onSuccess`), otherwise a failure with the status (500 when there was no answer) and
    // getErrorMessage's text.
    static ResultMap resultOf(const std::optional<HttpAnswer> &answer, ResultMap (*onSuccess)(const QJsonValue &body));

    // Starts reading the system's certificate authorities on a thread of their own when the
    // payment server needs extra ones (the list then has to name the system's too), so the
    // first request does not wait for the whole read.
    static void preloadTrust();

    // True for "application/json", "text/json" and any "…+json" type, parameters ignored.
    static bool isJsonContentType(const QByteArray &contentType);
};
