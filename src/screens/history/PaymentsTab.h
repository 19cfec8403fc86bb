#pragma once

#include "model/Payment.h"
#include "payments/PaymentHistory.h"
#include "payments/PaymentTotals.h"

#include "screens/history/TransactionListModel.h"

#include <QListView>
#include <QWidget>

#include <functional>

class EmptyList;
class QLabel;
class PaymentInformationTile;
struct PaymentSelection;

// The list of one history tab: one card per charge, painted by PaymentInformationTile,
// built only for the rows on screen. A click or Enter opens the charge; in selection mode
// a click or Space picks it instead, where the tab allows picking.
class PaymentsListView : public QListView {
    Q_OBJECT
public:
    PaymentsListView(TransactionListModel *model, const PaymentSelection *selection, bool selectable,
                     QWidget *parent = nullptr);

    [[nodiscard]] TransactionListModel *transactions() const { return m_model; }

Q_SIGNALS:
    void opened(const Payment &payment);
    void picked(const Payment &payment);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // The keyboard's row is the current one only while the list has the focus, so that a
    // screen reader is never told that a row has the focus when it has not; the row comes
    // back when the focus does.
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // The view's own clicks and keys never select (picking is the page's): only assistive
    // technology's toggle does, and it picks.
    [[nodiscard]] QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                                       const QEvent *event) const override;

private:
    void activate(const QModelIndex &index, bool pick);

    TransactionListModel *m_model;
    const PaymentSelection *m_selection;
    bool m_selectable;
    int m_keyboardRow = 0;
};

// One tab of the history: the charges of one status under the line of their totals
// ("12 pagamentos · R$ 1.234,50"), or the empty-list view when there is none.
class PaymentsTab : public QWidget {
    Q_OBJECT
public:
    struct Params {
        TransactionList payments;
        TransactionListModel::RowOrder order = TransactionListModel::RowOrder::AsGiven;
        QString status;
        QString emptyText;
        // The totals line's names for one charge and for several ("pagamento", "pagamentos").
        QString oneName;
        QString manyName;
        bool selectable = false;
        const PaymentSelection *selection = nullptr;
        std::function<void(const Payment &)> onSelect;
        std::function<void(const Payment &)> onOpen;
    };

    explicit PaymentsTab(Params params, QWidget *parent = nullptr);

    // Null when the tab shows its empty view.
    [[nodiscard]] PaymentsListView *list() const { return m_list; }
    [[nodiscard]] EmptyList *emptyView() const { return m_empty; }
    // Null with the empty view.
    [[nodiscard]] QLabel *totalsLine() const { return m_totals; }
    [[nodiscard]] const PaymentTotals &totals() const { return m_sums; }

private:
    PaymentsListView *m_list = nullptr;
    QLabel *m_totals = nullptr;
    PaymentTotals m_sums;
    EmptyList *m_empty = nullptr;
};

// The "Aprovados" tab: approved charges, which can be picked in selection mode.
class FinishedPayments : public PaymentsTab {
    Q_OBJECT
public:
    FinishedPayments(TransactionList payments, const PaymentSelection *selection,
                     std::function<void(const Payment &)> onSelect, std::function<void(const Payment &)> onOpen,
                     QWidget *parent = nullptr,
                     TransactionListModel::RowOrder order = TransactionListModel::RowOrder::AsGiven);
};

// The "Pendentes" tab: pending charges, never picked.
class PendingPayments : public PaymentsTab {
    Q_OBJECT
public:
    PendingPayments(TransactionList payments, std::function<void(const Payment &)> onOpen, QWidget *parent = nullptr,
                    TransactionListModel::RowOrder order = TransactionListModel::RowOrder::AsGiven);
};
