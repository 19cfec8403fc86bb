#pragma once

#include <QJsonValue>

// An answer of the payment server, decoded: its status and its body, which is the parsed
// JSON for a JSON content type, the text otherwise, and undefined when the body is empty.
struct HttpAnswer {
    int statusCode = 0;
    QJsonValue body = QJsonValue::Undefined;
};
