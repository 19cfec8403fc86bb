#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace JsonRead {
// A missing key or JSON null gives none; a string is taken unchanged; any other JSON type
// throws DataError naming the key.
std::optional<QString> optionalString(const QJsonObject &object, const QString &key);
} // namespace JsonRead
