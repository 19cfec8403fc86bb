/*
 * Serves the charges of one status as rows, filtering once and parsing late. The constructor keeps
 * the list and records the positions of its matching items; counts, lookups and copies then go
 * through those positions, which stay valid because neither container changes afterwards. data()
 * parses an item through paymentAt() at each request, as nothing is cached.
 */
#include "screens/history/TransactionListModel.h"

#include "base/DataError.h"
#include "screens/history/PaymentInformationTile.h"

TransactionListModel::TransactionListModel(TransactionList items, const QString &status, RowOrder order,
                                           QObject *parent)
    : QAbstractListModel(parent)
    , m_items(std::move(items))
{
    const QByteArray wanted = status.toUtf8();
    const int count = int(m_items.size());
    for (int i = 0; i < count; ++i) {
        // With four items, Reversed turns i = 0, 1, 2, 3 into at = 3, 2, 1, 0.
        const int at = order == RowOrder::Reversed ? count - 1 - i : i;
        if (m_items.at(at).hasStatus(wanted))
            m_rows.append(at);
    }
}

int TransactionListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

std::optional<Payment> TransactionListModel::paymentAt(int row) const
{
    // The bound is the number of matches, not m_items.size(): row 1 may stand for item 4.
    if (row < 0 || row >= m_rows.size())
        return std::nullopt;
    try {
        return Payment::setPaymentModel(m_items.at(m_rows.at(row)));
    } catch (const DataError &) {
        return std::nullopt;
    }
}

TransactionList TransactionListModel::rowItems() const
{
    TransactionList items;
    items.reserve(m_rows.size());
    for (const int at : m_rows)
        items.append(m_items.at(at));
    return items;
}

QVariant TransactionListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != PaymentRole && role != Qt::AccessibleTextRole))
        return {};
    const std::optional<Payment> payment = paymentAt(index.row());
    if (!payment)
        return {};
    if (role == Qt::AccessibleTextRole) {
        return QStringLiteral("%1, %2, %3")
            .arg(PaymentInformationTile::statusText(*payment), PaymentInformationTile::valueText(*payment),
                 PaymentInformationTile::dateText(*payment));
    }
    return QVariant::fromValue(*payment);
}
