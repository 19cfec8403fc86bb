/*
 * Turns request parameters into a query string and joins it to a URL. withParameters calls encode,
 * which escapes each key and passes its value to encodeValue, where texts are escaped and integers
 * printed. The result is plain ASCII, so the URL can take it without a second encoding.
 */
#include "server/QueryString.h"

#include "base/DataError.h"

namespace {

// The ranges are ASCII only, so each byte of a multi-byte UTF-8 character fails the test and gets
// escaped.
bool isUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

QByteArray encodeValue(const QString &key, const QVariant &value)
{
    // The stored type must match exactly, with no conversion: a bool, a double or an invalid
    // QVariant ends in the default branch and throws.
    switch (value.typeId()) {
    case QMetaType::QString:
        return QueryString::encodeComponent(value.toString());
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
        return QByteArray::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return QByteArray::number(value.toULongLong());
    default:
        throw DataError(QStringLiteral("parâmetro \"%1\" deveria ser um texto ou um número inteiro").arg(key));
    }
}

} // namespace

QByteArray QueryString::encodeComponent(const QString &text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray encoded;
    encoded.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        if (isUnreserved(c)) {
            encoded.append(c);
        } else if (c == ' ') {
            encoded.append('+');
        } else {
            // Where char is signed, 0xC3 is negative and would index outside hex; as unsigned, the
            // bytes C3 A9 of "é" give "%C3%A9".
            const auto byte = static_cast<unsigned char>(c);
            encoded.append('%');
            encoded.append(hex[byte >> 4]);
            encoded.append(hex[byte & 0x0F]);
        }
    }
    return encoded;
}

QByteArray QueryString::encode(const RequestParameters &parameters)
{
    QByteArray query;
    for (const auto &[key, value] : parameters) {
        // Even an empty first key leaves "=" behind, so later pairs still get their separator.
        if (!query.isEmpty())
            query.append('&');
        query.append(encodeComponent(key));
        query.append('=');
        query.append(encodeValue(key, value));
    }
    return query;
}

QUrl QueryString::withParameters(const QString &url, const RequestParameters &parameters)
{
    QUrl result(url);
    if (parameters.isEmpty())
        return result;
    const QString encoded = QString::fromLatin1(encode(parameters));
    // A URL ending in "?a=1" given b = "x y" ends up with "a=1&b=x+y".
    const QString query = result.hasQuery() ? result.query(QUrl::FullyEncoded) + QLatin1Char('&') + encoded : encoded;
    // Strict mode: the text is already percent-encoded and must be taken as it stands.
    result.setQuery(query, QUrl::StrictMode);
    return result;
}
