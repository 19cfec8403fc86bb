/*
 * Builds HTTP/1.1 answers and turns them into bytes. The factories fill status, content type and
 * body; wirePieces then writes the head and attaches the body, and toWire joins those pieces into
 * one buffer. The announced length and the bytes sent must come from the same source, so bodySize
 * and wirePieces both prefer bodyParts over body. Writing leaves the answer unchanged, so it can
 * be serialised again with other flags.
 */
#include "sandbox/SandboxAnswer.h"

#include <QJsonDocument>
#include <QLocale>

namespace sandbox {

SandboxAnswer SandboxAnswer::json(int status, const QJsonObject &body)
{
    SandboxAnswer answer;
    answer.status = status;
    answer.contentType = "application/json; charset=utf-8";
    answer.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return answer;
}

SandboxAnswer SandboxAnswer::message(int status, const QString &message)
{
    return json(status, QJsonObject{{QStringLiteral("message"), message}});
}

SandboxAnswer SandboxAnswer::html(int status, const QByteArray &body)
{
    SandboxAnswer answer;
    answer.status = status;
    answer.contentType = "text/html; charset=utf-8";
    answer.body = body;
    return answer;
}

QByteArray SandboxAnswer::reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 414:
        return "URI Too Long";
    case 417:
        return "Expectation Failed";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    case 505:
        return "HTTP Version Not Supported";
    // Keeps the status line in three parts for a code not listed: 418 gives "HTTP/1.1 418 Status".
    default:
        return "Status";
    }
}

namespace {

// A header value never ends the header block early, whatever a test scripts into it.
QByteArray headerValue(QByteArray value)
{
    // CR LF becomes two spaces, one for each byte.
    return value.replace('\r', ' ').replace('\n', ' ');
}

} // namespace

// Converts to UTC first because GMT is quoted text in the pattern, not a computed zone: 10:49 at
// +02:00 comes out as 08:49 GMT.
QByteArray SandboxAnswer::httpDate(const QDateTime &date)
{
    // Fixed English names whatever the locale.
    return QLocale::c().toString(date.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")).toLatin1();
}

qsizetype SandboxAnswer::bodySize() const
{
    // A filled body is ignored once bodyParts has entries; parts of 10 and 5 bytes give 15.
    if (bodyParts.isEmpty())
        return body.size();
    qsizetype size = 0;
    for (const QByteArray &part : bodyParts)
        size += part.size();
    return size;
}

namespace {

// Statuses that never carry a body: announcing one would desynchronise a kept-alive connection.
bool isBodyless(int status)
{
    return (status >= 100 && status < 200) || status == 204 || status == 304;
}

} // namespace

QList<QByteArray> SandboxAnswer::wirePieces(bool closeAfter, const QDateTime &date, bool headOnly) const
{
    const bool bodyless = isBodyless(status);
    QByteArray wire = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    if (date.isValid())
        wire += "Date: " + httpDate(date) + "\r\n";
    if (!contentType.isEmpty())
        wire += "Content-Type: " + headerValue(contentType) + "\r\n";
    // Uses the full size even for headOnly, since only the status decides here. A 204 or 304 gets
    // no length line.
    if (!bodyless)
        wire += "Content-Length: " + QByteArray::number(bodySize()) + "\r\n";
    // These are added to the generated headers and do not replace them.
    for (const auto &[name, value] : headers)
        wire += headerValue(name) + ": " + headerValue(value) + "\r\n";
    wire += "Cache-Control: no-store\r\n";
    if (closeAfter)
        wire += "Connection: close\r\n";
    // The blank line ends the head, so every header has to be added above it.
    wire += "\r\n";
    if (bodyless || headOnly)
        return {wire};
    if (bodyParts.isEmpty()) {
        // 65535 bytes still join the head; from 65536 on the body is its own piece, which shares
        // the QByteArray's data instead of copying it.
        if (body.size() < 64 * 1024) {
            wire += body; // one write for a small answer
            return {wire};
        }
        return {wire, body};
    }
    QList<QByteArray> pieces;
    pieces.reserve(bodyParts.size() + 1);
    pieces.append(wire);
    pieces.append(bodyParts);
    return pieces;
}

QByteArray SandboxAnswer::toWire(bool closeAfter, const QDateTime &date, bool headOnly) const
{
    QByteArray wire;
    for (const QByteArray &piece : wirePieces(closeAfter, date, headOnly))
        wire += piece;
    return wire;
}

} // namespace sandbox
