#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace sandbox {

// A form-encoded query string ("a=1&b=caf%C3%A9+com+leite"), decoded the way HTML forms and
// the app's client encode it: "+" is a space, %XX are UTF-8 bytes.
class SandboxQuery {
public:
    explicit SandboxQuery(const QByteArray &raw);

    // The first value of the parameter, or nothing when it is absent. A key without "=" has
    // an empty value.
    std::optional<QString> value(const QString &key) const;
    const QList<QPair<QString, QString>> &items() const { return m_items; }
    // The first parameter that appears more than once, or nothing. Which of two values counts
    // is a guess a client must not leave to the server.
    std::optional<QString> repeatedKey() const;

    static QString decodeComponent(QByteArray component);

private:
    QList<QPair<QString, QString>> m_items;
};

} // namespace sandbox
