/*
 * Fetches the point of sale's charges and shows them in two tabs, with picking, filtering,
 * printing and exporting around them. The constructor starts the fetch and builds the widgets;
 * fetchEnded then stores the charges in m_allTransactions, copies them to m_shownTransactions and
 * calls showTabs. A filter replaces only m_shownTransactions, so the full history stays available
 * for the next one. The tabs are built on demand from m_shownTransactions and have to be thrown
 * away through showTabs when it changes. Picks live in m_selection, which the approved tab reads
 * by pointer and the print button through a function, and rebuild refreshes both after a change.
 */
#include "screens/history/PaymentsHistoryPage.h"

#include "model/User.h"
#include "navigation/Navigator.h"
#include "navigation/RouteNames.h"
#include "payments/FilterController.h"
#include "payments/PaymentsSpreadsheet.h"
#include "screens/history/ComprovantPrintButton.h"
#include "screens/history/PaymentsTab.h"
#include "screens/history/filters/PaymentsHistoryFilters.h"
#include "ui/dialogs/AlertMessage.h"
#include "ui/dialogs/FlowGuard.h"
#include "ui/dialogs/OpenDialog.h"
#include "ui/dialogs/SaveFileChooser.h"
#include "ui/page/PageBaseStructure.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/MyThemes.h"
#include "ui/widgets/CustomTabBar.h"
#include "ui/widgets/IconButton.h"

#include <QDir>
#include <QHBoxLayout>
#include <QStandardPaths>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The crossed-out printer of selection mode.
constexpr char16_t printDisabled = 0xe9cf;

// The tabs list the charges newest-sent first: the server's list read from its end.
constexpr auto newestFirst = TransactionListModel::RowOrder::Reversed;

} // namespace

// An empty onOpen is a valid argument: open() then goes to the payment route instead.
PaymentsHistoryPage::PaymentsHistoryPage(std::function<void(const Payment &)> onOpen, QWidget *parent,
                                         Navigator *navigator)
    : QWidget(parent)
    , m_onOpen(std::move(onOpen))
{
    // The navigator is handed over before startFetch, which looks one up from this page to read
    // the access code.
    Navigator::handTo(this, navigator);
    setObjectName(QStringLiteral("paymentsHistoryPage"));
    // The history is asked for first, so that the request runs while the page is built; a
    // fetch that could not even start ends at once, and is shown once the page exists.
    DeliveryHold untilBuilt(this);
    // m_result is still null at this point, so startFetch leaves the view alone; the view gets its
    // first snapshot when it is created below.
    startFetch();
    const auto &theme = MyThemes::of();

    m_selectionToggle = new IconButton(MaterialIcons::print, 26, theme.primaryBackground(), 8);
    m_selectionToggle->setObjectName(QStringLiteral("selectionModeToggle"));
    m_selectionToggle->setAccessibleName(QStringLiteral("Selecionar comprovantes para imprimir"));
    m_selectionToggle->setToolTip(m_selectionToggle->accessibleName());
    connect(m_selectionToggle, &IconButton::clicked, this, &PaymentsHistoryPage::toggleSelectionMode);
    m_filterButton = new IconButton(MaterialIcons::filterList, 26, theme.primaryBackground(), 8);
    m_filterButton->setObjectName(QStringLiteral("filterIcon"));
    m_filterButton->setAccessibleName(QStringLiteral("Filtros"));
    m_filterButton->setToolTip(QStringLiteral("Filtros"));
    connect(m_filterButton, &IconButton::clicked, this, &PaymentsHistoryPage::openFilters);
    m_exportButton = new IconButton(MaterialIcons::fileDownload, 26, theme.primaryBackground(), 8);
    m_exportButton->setObjectName(QStringLiteral("exportSpreadsheetButton"));
    m_exportButton->setAccessibleName(QStringLiteral("Exportar planilha"));
    m_exportButton->setToolTip(QStringLiteral("Exportar planilha"));
    // There is nothing to export until the history has come; showTabs enables the button.
    m_exportButton->setEnabled(false);
    connect(m_exportButton, &IconButton::clicked, this, [this] { guardedCall([this] { exportSpreadsheet(); }); });
    auto *actions = new QWidget;
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(0);
    actionRow->addWidget(m_selectionToggle);
    actionRow->addWidget(m_filterButton);
    actionRow->addWidget(m_exportButton);

    // The button gets a function rather than a list, so it reads the picks as they are at the
    // moment it asks.
    m_print = new ComprovantPrintButton([this] { return m_selection.selectedPayments; });

    m_tabs = new QWidget;
    auto *tabsColumn = new QVBoxLayout(m_tabs);
    tabsColumn->setContentsMargins(0, 0, 0, 0);
    tabsColumn->setSpacing(6);
    m_tabBar = new CustomTabBar;
    m_tabBar->setObjectName(QStringLiteral("historyTabBar"));
    m_pages = new QStackedWidget;
    tabsColumn->addWidget(m_tabBar, 0, Qt::AlignHCenter);
    tabsColumn->addWidget(m_pages, 1);
    // One slot per tab; a tab's list is built the first time it is shown (or asked for).
    for (int tab = 0; tab < 2; ++tab) {
        auto *slot = new QWidget;
        auto *slotLayout = new QVBoxLayout(slot);
        slotLayout->setContentsMargins(0, 0, 0, 0);
        // The order of the slots matters: slot 0 holds the approved tab and slot 1 the pending
        // one, matching the tab bar's indexes and the widget(0) and widget(1) calls in the two
        // getters.
        m_pages->addWidget(slot);
    }
    // The tab's list is built before its slot is brought to the front. Before the history has come
    // the getters build nothing, and the slot stays empty.
    connect(m_tabBar, &CustomTabBar::currentChanged, this, [this](int index) {
        if (index == 0)
            finishedPayments();
        else
            pendingPayments();
        m_pages->setCurrentIndex(index);
    });

    // Takes over the state startFetch could not show: waiting while m_fetching is set, otherwise
    // no result yet.
    m_result = new FutureBuilderRespost(m_fetching ? ResultSnapshot::waiting() : ResultSnapshot::none(), false, m_tabs);
    m_frame = new PageBaseStructure({
        .title = QStringLiteral("Histórico de pagamentos"),
        .body = m_result,
        .showBack = false,
        .action = actions,
        .floatingButton = m_print,
    });
    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(m_frame);
    m_print->refresh();
    // Has to come last. fetchEnded uses m_result, m_tabBar and m_exportButton without null checks,
    // so the end of the fetch may only be delivered once they all exist.
    untilBuilt.release();
}

// Builds the list on the first call after the history came and returns the same one until showTabs
// drops it; before that it returns null. The tab is given the charges by value, so a later change
// of m_shownTransactions does not reach it, but it points at m_selection itself and so sees each
// pick as it is made.
FinishedPayments *PaymentsHistoryPage::finishedPayments()
{
    if (!m_finished && m_tabsBuilt) {
        m_finished = new FinishedPayments(
            m_shownTransactions, &m_selection, [this](const Payment &payment) { onSelect(payment); },
            [this](const Payment &payment) { openGuarded(payment); }, nullptr, newestFirst);
        m_pages->widget(0)->layout()->addWidget(m_finished);
    }
    return m_finished;
}

// Works as finishedPayments does, but passes no selection and no pick callback, as this tab only
// opens charges.
PendingPayments *PaymentsHistoryPage::pendingPayments()
{
    if (!m_pending && m_tabsBuilt) {
        m_pending = new PendingPayments(
            m_shownTransactions, [this](const Payment &payment) { openGuarded(payment); }, nullptr, newestFirst);
        m_pages->widget(1)->layout()->addWidget(m_pending);
    }
    return m_pending;
}

// Only the approved list is repainted, because it is the only one that draws picks. The fetch
// depends on m_allTransactions and not on the shown list: a filter that matches nothing does not
// ask the server again, while an empty history does at each call, unless a request is already
// running.
void PaymentsHistoryPage::rebuild()
{
    m_selectionToggle->setGlyph(m_selection.selectionMode ? printDisabled : MaterialIcons::print);
    m_print->refresh();
    if (m_finished)
        if (PaymentsListView *list = m_finished->list())
            list->viewport()->update();
    if (!m_allTransactions.isEmpty() || m_fetching)
        return;
    startFetch();
}

void PaymentsHistoryPage::startFetch()
{
    // Set before the request starts, so that a rebuild in the meantime does not start a second
    // one, and so that a fetch ending at once can clear it again in fetchEnded.
    m_fetching = true;
    if (m_result)
        m_result->setSnapshot(ResultSnapshot::waiting());
    // Without a navigator, or without a stored access code, the request is made with an empty
    // code.
    Navigator *nav = Navigator::of(this);
    QCoro::Task<FetchEnd> fetching = fetch(nav ? nav->user().accessCode.value_or(QString()) : QString());
    runFor(this, std::move(fetching), &PaymentsHistoryPage::fetchEnded);
}

// Static, and given the code by value, so the coroutine holds nothing of the page while it waits.
// Its outcome travels in FetchEnd, and only fetchEnded touches the page. Exceptions end here and
// become a failed snapshot.
QCoro::Task<PaymentsHistoryPage::FetchEnd> PaymentsHistoryPage::fetch(QString accessCode)
{
    FetchEnd end{.snapshot = ResultSnapshot::failed()};
    try {
        const ResultMap result = co_await implementGetPaymentsHistory(accessCode);
        end.snapshot = ResultSnapshot::of(result);
        end.success = result.success();
        // If this throws, the snapshot and success already describe a good answer, which is why
        // the handler replaces the whole of end and not just the charges.
        if (end.success)
            end.transactions = transactionsOf(result);
    } catch (...) {
        // An answer that is no history: the error view, and the next rebuild asks again.
        end = FetchEnd{.snapshot = ResultSnapshot::failed()};
    }
    co_return end;
}

// A failure changes only the snapshot. m_allTransactions stays empty then, which is what lets the
// next rebuild fetch again.
void PaymentsHistoryPage::fetchEnded(FetchEnd end)
{
    m_fetching = false;
    if (end.success) {
        m_allTransactions = std::move(end.transactions);
        m_shownTransactions = m_allTransactions;
        showTabs();
    }
    // Set after showTabs, so the tab on screen already has its list when the result view changes
    // over.
    m_result->setSnapshot(end.snapshot);
}

void PaymentsHistoryPage::showTabs()
{
    // The lists of another history (or another filter) go; the tab on screen is built again
    // at once and the other when it is next shown: each list reads every charge's status
    // (about 5 ms over 10,000 charges).
    for (PaymentsTab *old : std::initializer_list<PaymentsTab *>{m_finished, m_pending}) {
        if (old) {
            // deleteLater destroys the old tab only once control is back in the event loop. Until
            // then it would share the slot with its replacement, so it is hidden now.
            old->hide();
            old->deleteLater();
        }
    }
    // The QPointers would become null by themselves only when the old tabs are destroyed. Cleared
    // here, they let the getters below build new lists at once.
    m_finished = nullptr;
    m_pending = nullptr;
    // Means that the getters may build from now on, not that both tabs exist.
    m_tabsBuilt = true;
    m_exportButton->setEnabled(true);
    if (m_tabBar->currentIndex() == 1)
        pendingPayments();
    else
        finishedPayments();
}

void PaymentsHistoryPage::openGuarded(const Payment &payment)
{
    // The charge is captured by value, so the call does not depend on how long the caller's
    // reference lives.
    guardedCall([this, payment] { open(payment); });
}

void PaymentsHistoryPage::toggleSelectionMode()
{
    // Picks are dropped on entering selection mode, not on leaving it: each round starts with
    // none, and those of the last round stay in the list until the next one begins.
    if (!m_selection.selectionMode)
        m_selection.selectedPayments.clear();
    m_selection.selectionMode = !m_selection.selectionMode;
    m_selectionToggle->setAccessibleName(m_selection.selectionMode
                                             ? QStringLiteral("Sair da seleção de comprovantes")
                                             : QStringLiteral("Selecionar comprovantes para imprimir"));
    m_selectionToggle->setToolTip(m_selectionToggle->accessibleName());
    rebuild();
}

void PaymentsHistoryPage::onSelect(const Payment &payment)
{
    // The pick has to change first, since rebuild refreshes the print button and repaints the
    // cards from m_selection.
    m_selection.toggle(payment);
    rebuild();
}

void PaymentsHistoryPage::openFilters()
{
    // The panel gets the whole history, not the shown list, so a new filter replaces the previous
    // one instead of narrowing its result.
    auto *panel = new PaymentsHistoryFilters(m_allTransactions,
                                             [self = QPointer<PaymentsHistoryPage>(this)](TransactionList list) {
                                                 // The panel may report after the page has been
                                                 // destroyed; the QPointer is null then.
                                                 if (!self)
                                                     return;
                                                 self->m_shownTransactions = std::move(list);
                                                 // The panel stored what it applied: a bound
                                                 // filters, the order alone does not.
                                                 self->setFilterActive(FilterController::instance().hasBounds());
                                                 self->showTabs();
                                                 self->rebuild();
                                             });
    openDialog(panel, QStringLiteral("Filtros"));
}

void PaymentsHistoryPage::setFilterActive(bool active)
{
    m_filterActive = active;
    // An invalid QColor takes the mark away. The name below says the same in words, for screen
    // readers and the tooltip.
    m_filterButton->setMark(active ? MyThemes::of().secondaryColor() : QColor());
    const QString name = active ? QStringLiteral("Filtros (ativos)") : QStringLiteral("Filtros");
    m_filterButton->setAccessibleName(name);
    m_filterButton->setToolTip(name);
}

// Asks through the getters, so the tab is built if need be. The result is empty both when there is
// no tab yet and when the tab shows its empty view, which has no list.
TransactionList PaymentsHistoryPage::shownRows()
{
    PaymentsTab *tab = m_tabBar->currentIndex() == 1 ? static_cast<PaymentsTab *>(pendingPayments())
                                                     : static_cast<PaymentsTab *>(finishedPayments());
    if (!tab || !tab->list())
        return {};
    return tab->list()->transactions()->rowItems();
}

// The CSV is made before the file chooser opens and captured by value, so filtering or switching
// tabs while the chooser is open does not change what is written.
void PaymentsHistoryPage::exportSpreadsheet()
{
    // The list as it is now: what the operator saw when asking.
    const QByteArray bytes = PaymentsSpreadsheet::csv(shownRows());
    // Qt returns an empty string when it cannot determine the documents folder; the home folder is
    // offered instead.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    chooseSaveFile(this,
                   {
                       .title = QStringLiteral("Exportar planilha"),
                       .directory = folder.isEmpty() ? QDir::homePath() : folder,
                       .fileName = PaymentsSpreadsheet::defaultFileName(QDate::currentDate()),
                       .nameFilter = QStringLiteral("Planilha CSV (*.csv)"),
                       .defaultSuffix = QStringLiteral("csv"),
                   },
                   [bytes](std::optional<QString> path) {
                       // No path means that no file was chosen, and nothing is written.
                       if (!path)
                           return;
                       try {
                           PaymentsSpreadsheet::save(*path, bytes);
                       } catch (const PaymentsSpreadsheet::SaveError &error) {
                           runGuarded(alertMessage(QStringLiteral("Não foi possível salvar a planilha"),
                                                   QString::fromStdString(error.what())));
                       }
                   });
}

// The callback wins over the route. With neither a callback nor a navigator, the call does
// nothing.
void PaymentsHistoryPage::open(const Payment &payment)
{
    if (m_onOpen) {
        m_onOpen(payment);
        return;
    }
    if (Navigator *nav = Navigator::of(this))
        nav->toNamed(RouteNames::payment, QVariant::fromValue(payment));
}
