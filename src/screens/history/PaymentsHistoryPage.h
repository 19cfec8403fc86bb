#pragma once

#include "model/Payment.h"
#include "payments/PaymentHistory.h"
#include "screens/history/PaymentInformationTile.h"
#include "ui/page/FutureBuilderRespost.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class Navigator;
class ComprovantPrintButton;
class CustomTabBar;
class FinishedPayments;
class IconButton;
class PageBaseStructure;
class PendingPayments;
class QStackedWidget;

// The point of sale's history: "Aprovados" and "Pendentes", each listing its charges
// newest-sent first; the title bar's printer toggles picking approved charges (crossed
// out while picking), its filter icon opens "Filtros" (and carries a mark while the list is
// filtered), and "Exportar planilha" saves the tab on screen as a spreadsheet. Picked charges print together
// from the floating printer button. A charge is opened through `onOpen`, or without one
// on the "/payment-page" route.
//
// The history is fetched when the screen has no charges yet: once while it has entries,
// and again at each rebuild while it is empty (nothing yet, an empty history, a failure).
class PaymentsHistoryPage : public QWidget {
    Q_OBJECT
public:
    explicit PaymentsHistoryPage(std::function<void(const Payment &)> onOpen = {}, QWidget *parent = nullptr,
                                 Navigator *navigator = nullptr);

    // Rebuilds the screen from its state (fetching again when it has no charges).
    void rebuild();
    void toggleSelectionMode();
    void onSelect(const Payment &payment);
    void openFilters();
    // Asks where to save the list of the tab on screen, as a spreadsheet, and writes it there.
    void exportSpreadsheet();
    // The rows of the tab on screen, in the order shown; none before the history came.
    [[nodiscard]] TransactionList shownRows();
    // Whether the list on screen is the result of a filter ("Filtrar" with a bound stored).
    [[nodiscard]] bool filterActive() const { return m_filterActive; }

    [[nodiscard]] const TransactionList &allTransactions() const { return m_allTransactions; }
    [[nodiscard]] const TransactionList &shownTransactions() const { return m_shownTransactions; }
    [[nodiscard]] const PaymentSelection &selection() const { return m_selection; }
    [[nodiscard]] FutureBuilderRespost *result() const { return m_result; }
    [[nodiscard]] CustomTabBar *tabBar() const { return m_tabBar; }
    // The tabs' lists, built when first shown or asked for; none before the history came.
    FinishedPayments *finishedPayments();
    PendingPayments *pendingPayments();
    [[nodiscard]] IconButton *selectionToggle() const { return m_selectionToggle; }
    [[nodiscard]] IconButton *filterButton() const { return m_filterButton; }
    [[nodiscard]] IconButton *exportButton() const { return m_exportButton; }
    [[nodiscard]] ComprovantPrintButton *printButton() const { return m_print; }

private:
    void showTabs();
    void startFetch();
    void open(const Payment &payment);
    void openGuarded(const Payment &payment);
    // How a fetch of the history ended.
    struct FetchEnd {
        ResultSnapshot snapshot;
        TransactionList transactions;
        bool success = false;
    };
    static QCoro::Task<FetchEnd> fetch(QString accessCode);
    void fetchEnded(FetchEnd end);
    void setFilterActive(bool active);

    std::function<void(const Payment &)> m_onOpen;
    TransactionList m_allTransactions;
    TransactionList m_shownTransactions;
    PaymentSelection m_selection;
    bool m_fetching = false;
    bool m_filterActive = false;

    PageBaseStructure *m_frame = nullptr;
    IconButton *m_selectionToggle = nullptr;
    IconButton *m_filterButton = nullptr;
    IconButton *m_exportButton = nullptr;
    ComprovantPrintButton *m_print = nullptr;
    FutureBuilderRespost *m_result = nullptr;
    QWidget *m_tabs = nullptr;
    CustomTabBar *m_tabBar = nullptr;
    QStackedWidget *m_pages = nullptr;
    bool m_tabsBuilt = false;
    QPointer<FinishedPayments> m_finished;
    QPointer<PendingPayments> m_pending;
};
