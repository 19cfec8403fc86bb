/*
 * Builds and reads the JSON object that reports how a call ended. The factories fix which keys
 * accompany success and failure, while the readers also cope with an object that lacks them, as a
 * default-constructed result does. The charges are held beside that object in a shared list, not
 * inside it.
 */
#include "server/ResultMap.h"

#include "server/ErrorMessage.h"

ResultMap ResultMap::successWithData(const QJsonValue &data)
{
    return ResultMap(QJsonObject{{QStringLiteral("success"), true},
                                 {QStringLiteral("data"), data.isUndefined() ? QJsonValue(QJsonValue::Null) : data}});
}

ResultMap ResultMap::successWithStatus(const QJsonValue &status)
{
    return ResultMap(
        QJsonObject{{QStringLiteral("success"), true},
                    {QStringLiteral("status"), status.isUndefined() ? QJsonValue(QJsonValue::Null) : status}});
}

ResultMap ResultMap::failure(int statusCode, const QString &message)
{
    return ResultMap(QJsonObject{{QStringLiteral("success"), false},
                                 {QStringLiteral("statusCode"), statusCode},
                                 {QStringLiteral("message"), message}});
}

bool ResultMap::success() const
{
    // Only a JSON true counts: a missing key, 1 or "true" all read as false.
    return m_map.value(QStringLiteral("success")).toBool(false);
}

std::optional<int> ResultMap::statusCode() const
{
    const QJsonValue code = m_map.value(QStringLiteral("statusCode"));
    // isDouble holds for integers too; a missing or textual code gives none instead of toInt's 0.
    if (!code.isDouble())
        return std::nullopt;
    return code.toInt();
}

std::optional<QString> ResultMap::message() const
{
    const QJsonValue text = m_map.value(QStringLiteral("message"));
    if (text.isUndefined() || text.isNull())
        return std::nullopt;
    return ErrorMessage::textOf(text);
}

void ResultMap::insert(const QString &key, const QJsonValue &value)
{
    // QJsonObject drops a key given an undefined value; keep it as null instead.
    m_map.insert(key, value.isUndefined() ? QJsonValue(QJsonValue::Null) : value);
}

const TransactionList &ResultMap::transactions() const
{
    // Static, so the reference returned without a list stays valid; otherwise it lives only as
    // long as something shares ownership of m_transactions.
    static const TransactionList none;
    return m_transactions ? *m_transactions : none;
}
