#pragma once

#include "model/Payment.h"
#include "payments/PaymentHistory.h"

#include <QAbstractListModel>

// The charges of one history tab: the items whose "payment_status" is `status`, in the
// order given or in its reverse. An item becomes a Payment only when a row asks for it; an item that cannot
// be read as one gives an empty row instead of breaking the list.
class TransactionListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { PaymentRole = Qt::UserRole + 1 };
    // The rows' order: the list's, or the reverse (newest-sent first) without a reversed copy.
    enum class RowOrder { AsGiven, Reversed };

    TransactionListModel(TransactionList items, const QString &status, RowOrder order = RowOrder::AsGiven,
                         QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The row's charge; none when its item cannot be read.
    [[nodiscard]] std::optional<Payment> paymentAt(int row) const;
    // The rows' items, in the rows' order.
    [[nodiscard]] TransactionList rowItems() const;

private:
    TransactionList m_items;
    QList<int> m_rows; // positions in m_items of the items with the tab's status
};
