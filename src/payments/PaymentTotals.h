#pragma once

#include "model/Payment.h"
#include "model/TransactionRecord.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

// What a list of charges adds up to: how many, their sum in centavos, and how many of them
// have no price that can be read (counted, but left out of the sum).
struct PaymentTotals {
    qsizetype count = 0;
    qint64 centavos = 0;
    qsizetype unpriced = 0;

    // Adds one charge: its price in centavos, or none when it cannot be read. A price that
    // would take the sum beyond 64 bits is taken as one that cannot be read.
    void add(std::optional<qint64> price);

    // The charges of `items` whose "payment_status" is `status`.
    static PaymentTotals ofStatus(const TransactionList &items, QByteArrayView status);
    // The charges as their money texts read ("R$ 1.234,50").
    static PaymentTotals ofPayments(const QList<Payment> &payments);

    // "12 pagamentos · R$ 1.234,50", with "· 1 sem valor" when some price could not be read;
    // `one` and `many` name the charges ("pagamento", "pagamentos").
    [[nodiscard]] QString text(const QString &one, const QString &many) const;

    bool operator==(const PaymentTotals &) const = default;
};
