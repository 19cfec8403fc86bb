/*
 * Parses a raw query string into decoded pairs in their order of arrival, duplicates included.
 * value() and repeatedKey() both scan that list, so keys are compared in decoded form.
 */
#include "sandbox/SandboxQuery.h"

#include <QSet>

namespace sandbox {

SandboxQuery::SandboxQuery(const QByteArray &raw)
{
    for (const QByteArray &pair : raw.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        const QByteArray key = equals < 0 ? pair : pair.left(equals);
        const QByteArray val = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        m_items.append({decodeComponent(key), decodeComponent(val)});
    }
}

std::optional<QString> SandboxQuery::value(const QString &key) const
{
    for (const auto &[k, v] : m_items) {
        if (k == key)
            return v;
    }
    return std::nullopt;
}

// "a=1&b=2&b=3&a=4" gives b, whose repeat comes first; "a=1&%61=2" gives a.
std::optional<QString> SandboxQuery::repeatedKey() const
{
    QSet<QString> seen;
    for (const auto &item : m_items) {
        if (seen.contains(item.first))
            return item.first;
        seen.insert(item.first);
    }
    return std::nullopt;
}

QString SandboxQuery::decodeComponent(QByteArray component)
{
    // "+" first: a literal plus travels as %2B and must survive as "+".
    component.replace('+', ' ');
    // Bytes before text: %C3%A9 has to become two bytes before UTF-8 can read them as one
    // character.
    return QString::fromUtf8(QByteArray::fromPercentEncoding(component));
}

} // namespace sandbox
