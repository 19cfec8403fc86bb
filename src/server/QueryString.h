#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariant>

// Request parameters in the caller's order; each value is a text (QString) or an integer.
using RequestParameters = QList<QPair<QString, QVariant>>;

// The query string of a server request, built byte by byte so that what the server
// receives is exactly what was encoded.
class QueryString {
public:
    // "key=value&key=value" in the given order: keys and texts as UTF-8 with everything
    // but A–Z a–z 0–9 - . _ ~ percent-encoded and a space as "+", integers in decimal.
    // Throws DataError for a value that is neither a text nor an integer.
    static QByteArray encode(const RequestParameters &parameters);
    static QByteArray encodeComponent(const QString &text);
    // `url` with the encoded parameters appended after "?" (or after "&" when it already
    // has a query). No parameters leave the URL as it is.
    static QUrl withParameters(const QString &url, const RequestParameters &parameters);
};
