#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

namespace sandbox {

// One HTTP answer, written to the connection byte for byte as given.
struct SandboxAnswer {
    int status = 200;
    QByteArray contentType; // empty: no Content-Type header
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers; // extra headers

    static SandboxAnswer json(int status, const QJsonObject &body);
    static SandboxAnswer message(int status, const QString &message); // {"message": …}
    static SandboxAnswer html(int status, const QByteArray &body);

    // Status line, headers (always a Content-Length, except for statuses that carry no body)
    // and body. closeAfter adds "Connection: close".
    QByteArray toWire(bool closeAfter) const;
    static QByteArray reasonPhrase(int status);
};

} // namespace sandbox
