/*
 * Splits a raw query string at "&" into key and value pairs, decodes both, and answers lookups
 * from that list with the first match.
 */
#include "sandbox/QueryString.h"

namespace sandbox {

QueryString::QueryString(const QByteArray &raw)
{
    for (const QByteArray &pair : raw.split('&')) {
        if (pair.isEmpty())
            continue;
        // Split before decoding: an encoded %26 or %3D stays inside its part. Only the first "="
        // divides, so "a=b=c" gives "b=c".
        const qsizetype equals = pair.indexOf('=');
        const QByteArray key = equals < 0 ? pair : pair.left(equals);
        const QByteArray val = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        m_items.append({decodeComponent(key), decodeComponent(val)});
    }
}

std::optional<QString> QueryString::value(const QString &key) const
{
    for (const auto &[k, v] : m_items) {
        if (k == key)
            return v;
    }
    return std::nullopt;
}

QString QueryString::decodeComponent(QByteArray component)
{
    // "+" first: a literal plus travels as %2B and must survive as "+".
    component.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(component));
}

} // namespace sandbox
