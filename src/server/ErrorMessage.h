#pragma once

#include "server/HttpAnswer.h"

#include <QJsonValue>
#include <QString>

#include <optional>

// The operator's text for a failed request: the generic message when there was no answer;
// else the body's "message", then its "error" (when not null); else a text chosen by status.
QString getErrorMessage(const std::optional<HttpAnswer> &answer);

class ErrorMessage {
public:
    // The title and text of an alert about a failure that has no message of its own.
    static inline const QString genericTitle = QStringLiteral("Algo deu errado!");
    static inline const QString generic = QStringLiteral("Algo deu errado, tente novamente mais tarde!");
    // A JSON value as text for the operator: a string unchanged, anything else as JSON.
    static QString textOf(const QJsonValue &value);
};
