/*
 * Turns a failed request into one text for the operator. getErrorMessage prefers what the server
 * wrote in the body, converted by textOf, and falls back to a fixed text for the status code.
 */
#include "server/ErrorMessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

QString ErrorMessage::textOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Object:
        // QJsonDocument takes only an object or an array at its top level, so the scalar types are
        // converted by hand.
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        // The variant is a LongLong when the value is stored as an integer, which keeps all digits
        // of 9007199254740993; a double would round it. Fractions take the shortest form that
        // reads back the same, so 0.1 stays "0.1".
        const QVariant number = value.toVariant();
        return number.typeId() == QMetaType::LongLong
                   ? QString::number(number.toLongLong())
                   : QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

QString getErrorMessage(const std::optional<HttpAnswer> &answer)
{
    if (!answer)
        return ErrorMessage::generic;
    if (answer->body.isObject()) {
        const QJsonObject body = answer->body.toObject();
        // Order matters: "message" wins over "error". A null moves on to the next key, but an
        // empty string counts as found and is returned.
        for (const QString &key : {QStringLiteral("message"), QStringLiteral("error")}) {
            const QJsonValue value = body.value(key);
            if (!value.isUndefined() && !value.isNull())
                return ErrorMessage::textOf(value);
        }
    }
    switch (answer->statusCode) {
    case 400:
        return QStringLiteral("Já existe uma conta associada a esse e-mail!");
    case 403:
        return QStringLiteral("Código 403\nNão foi possível obter os dados, pois não é permitido!");
    case 404:
        return QStringLiteral("Código 404\nPágina não encontrada!");
    case 422:
        return QStringLiteral("Dados inválidos!");
    default:
        return ErrorMessage::generic;
    }
}
