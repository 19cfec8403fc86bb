#pragma once

#include <QByteArray>
#include <QDateTime>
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
    // When not empty, the body instead, in pieces sent one after the other: a large answer
    // goes out from the pieces it is kept in, never copied into one.
    QList<QByteArray> bodyParts;
    QList<QPair<QByteArray, QByteArray>> headers; // extra headers

    qsizetype bodySize() const;

    static SandboxAnswer json(int status, const QJsonObject &body);
    static SandboxAnswer message(int status, const QString &message); // {"message": …}
    static SandboxAnswer html(int status, const QByteArray &body);

    // Status line, headers (always a Content-Length, except for statuses that carry no body)
    // and body. closeAfter adds "Connection: close"; a valid date adds a Date header; headOnly
    // (the answer to HEAD) leaves out the body but announces its length.
    QByteArray toWire(bool closeAfter, const QDateTime &date = {}, bool headOnly = false) const;
    // The same as pieces: the head, then the body as kept (nothing more for headOnly or a
    // status without a body).
    QList<QByteArray> wirePieces(bool closeAfter, const QDateTime &date = {}, bool headOnly = false) const;
    static QByteArray httpDate(const QDateTime &date); // "Sun, 06 Nov 1994 08:49:37 GMT"
    static QByteArray reasonPhrase(int status);
};

} // namespace sandbox
