#pragma once

#include "model/TransactionRecord.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <memory>
#include <optional>

// What every server call returns and the controllers pass on:
//   "success"    always, true or false;
//   "data"       on success of "get-point-of-sale" and "pix-app": the decoded body
//                (null when the body was empty);
//   "status"     on success of "verify-transaction": the body's "status" (null when the
//                body is not an object or has none);
//   "statusCode" on failure: the answer's HTTP status, 500 when there was no answer;
//   "message"    on failure: the operator's text (controllers may leave it null).
class ResultMap {
public:
    ResultMap() = default;
    explicit ResultMap(QJsonObject map)
        : m_map(std::move(map))
    {
    }

    static ResultMap successWithData(const QJsonValue &data);
    static ResultMap successWithStatus(const QJsonValue &status);
    static ResultMap failure(int statusCode, const QString &message);

    [[nodiscard]] bool success() const;
    // The entries; undefined when absent.
    [[nodiscard]] QJsonValue data() const { return value(QStringLiteral("data")); }
    [[nodiscard]] QJsonValue status() const { return value(QStringLiteral("status")); }
    [[nodiscard]] std::optional<int> statusCode() const;
    // The message as text; none when it is absent or null.
    [[nodiscard]] std::optional<QString> message() const;

    [[nodiscard]] QJsonValue value(const QString &key) const { return m_map.value(key); }
    [[nodiscard]] bool contains(const QString &key) const { return m_map.contains(key); }
    void insert(const QString &key, const QJsonValue &value);
    [[nodiscard]] const QJsonObject &toJson() const { return m_map; }

    // The charges of a history result, read from the answer as records; the result's JSON
    // then holds an empty list in their place. Empty when there are none.
    [[nodiscard]] const TransactionList &transactions() const;
    void setTransactions(std::shared_ptr<const TransactionList> transactions)
    {
        m_transactions = std::move(transactions);
    }

    bool operator==(const ResultMap &) const = default;

private:
    QJsonObject m_map;
    std::shared_ptr<const TransactionList> m_transactions;
};
