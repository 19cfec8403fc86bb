#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>

#include "sandbox/SandboxAnswer.h"

namespace sandbox {

class SandboxStore;

// Turns one request into its answer. Every parameter is untrusted: anything malformed gets a
// 4xx answer with a Portuguese "message", never an exception.
class SandboxRouter {
public:
    struct Request {
        QByteArray method;
        QString path;
        QByteArray rawQuery;
    };

    SandboxRouter(SandboxStore &store, QHash<QString, QByteArray> staticFiles, std::function<QDateTime()> clock);

    SandboxAnswer answer(const Request &request) const;

    // Digits only, no sign, no spaces: the amount in centavos, or the answer that rejects it.
    // Leading zeros only as an amount under R$ 1,00 is written, three digits ("005", "050").
    struct Amount {
        qint64 centavos = 0;
        std::optional<SandboxAnswer> rejection;
    };
    static constexpr qsizetype ChargeDigitsUnderOneReal = 3;
    static Amount parseAmount(const QString &text);
    // A charge number; nothing when the text is not one (too long counts as unknown: -1).
    static std::optional<qint64> parseId(const QString &text);

private:
    // The "payment_id" parameter as a charge number, or the answer that rejects it.
    struct ChargeId {
        qint64 id = 0;
        std::optional<SandboxAnswer> rejection;
    };
    static ChargeId chargeIdFrom(const QByteArray &rawQuery);

    SandboxAnswer pointOfSale(const QByteArray &rawQuery) const;
    SandboxAnswer createCharge(const QByteArray &rawQuery) const;
    SandboxAnswer verify(const QByteArray &rawQuery) const;
    SandboxAnswer pay(const QByteArray &rawQuery) const;
    SandboxAnswer payerPage(const QByteArray &method, const QString &idText) const;

    SandboxStore &m_store;
    QHash<QString, QByteArray> m_staticFiles;
    std::function<QDateTime()> m_clock;
};

} // namespace sandbox
