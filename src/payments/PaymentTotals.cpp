#include "payments/PaymentTotals.h"

#include "format/Centavos.h"

void PaymentTotals::add(std::optional<qint64> price)
{
    ++count;
    qint64 sum = 0;
    if (price && !qAddOverflow(centavos, *price, &sum))
        centavos = sum;
    else
        ++unpriced;
}

PaymentTotals PaymentTotals::ofStatus(const TransactionList &items, QByteArrayView status)
{
    PaymentTotals totals;
    for (const TransactionRecord &item : items)
        if (item.hasStatus(status))
            totals.add(item.priceCentavos());
    return totals;
}

PaymentTotals PaymentTotals::ofPayments(const QList<Payment> &payments)
{
    PaymentTotals totals;
    for (const Payment &payment : payments)
        totals.add(payment.value ? Centavos::fromMoneyText(*payment.value) : std::nullopt);
    return totals;
}

QString PaymentTotals::text(const QString &one, const QString &many) const
{
    // The middle dot, written as its code point: the sources are read as UTF-8, but the PDF
    // standard fonts have it too (WinAnsi 0xB7).
    const QString dot = QStringLiteral(" \u00B7 ");
    QString line =
        QString::number(count) + QLatin1Char(' ') + (count == 1 ? one : many) + dot + Centavos::moneyText(centavos);
    if (unpriced > 0)
        line += dot + QString::number(unpriced) + QStringLiteral(" sem valor");
    return line;
}
