/*
 * Reads an optional text from a JSON object so that callers can tell an absent value from a
 * wrongly typed one; an empty string counts as present.
 */
#include "model/JsonRead.h"

#include "base/DataError.h"

#include <QJsonValue>

namespace JsonRead {

std::optional<QString> optionalString(const QJsonObject &object, const QString &key)
{
    const QJsonValue v = object.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        throw DataError(QStringLiteral("\"%1\" deveria ser um texto").arg(key));
    return v.toString();
}

} // namespace JsonRead
