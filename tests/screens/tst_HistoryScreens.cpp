// The history screens driven offscreen against the sandbox payment server over verified
// TLS: both tabs in the server's reversed order, the empty views, a failed fetch, picking
// charges for a statement, opening a charge in place, and the filters panel.
#include "AwaitTask.h"
#include "DialogProbe.h"
#include "GuiHost.h"
#include "SandboxScript.h"
#include "TestEnvironment.h"

#include "format/DateTimeUtils.h"
#include "payments/FilterController.h"
#include "payments/PaymentsSpreadsheet.h"
#include "platform/PlatformServices.h"
#include "platform/RecordingPrintService.h"
#include "platform/ServiceRegistry.h"
#include "sandbox/SandboxServer.h"
#include "screens/history/ComprovantPrintButton.h"
#include "screens/history/PaymentHistoryPage.h"
#include "screens/history/PaymentsHistoryPage.h"
#include "screens/history/PaymentsTab.h"
#include "screens/history/TransactionListModel.h"
#include "screens/history/filters/PaymentsHistoryFilters.h"
#include "screens/payment/PaymentConfirmVerification.h"
#include "screens/payment/PaymentNotMade.h"
#include "screens/payment/PaymentPage.h"
#include "screens/payment/ReceiptPrintButton.h"
#include "server/ServerSettings.h"
#include "server/UserApi.h"
#include "ui/dialogs/SaveFileChooser.h"
#include "ui/page/PageAppBar.h"
#include "ui/page/PageBaseStructure.h"
#include "ui/theme/AppFonts.h"
#include "ui/widgets/AuthTextField.h"
#include "ui/widgets/ButtonBase.h"
#include "ui/widgets/CustomTabBar.h"
#include "ui/widgets/EmptyList.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/ShrinkLabel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QLabel>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

// Lets the enum be a column of dateShortcutDays_data(). The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(DateFilter::Shortcut)

namespace {
const QString padaria = QStringLiteral("PADARIA123");
// Both the scripted answers and the count of fetches are matched on this path.
const QString pointOfSalePath = QStringLiteral("/api/get-point-of-sale");

// One transaction with the server's field names. The price is a JSON number in reais, so 25 is R$
// 25,00, while the amounts typed into fields are in centavos.
QJsonObject charge(int id, const char *status, double price, const char *createdAt)
{
    return {{QStringLiteral("payment_id"), id},
            {QStringLiteral("payment_status"), QString::fromLatin1(status)},
            {QStringLiteral("price"), price},
            {QStringLiteral("created_at"), QString::fromLatin1(createdAt)}};
}

// A history the test writes itself, in the order the server would send it.
QByteArray history(const QJsonArray &transactions)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("point_of_sales_name"), QStringLiteral("Loja")},
                                     {QStringLiteral("transactions"), transactions}})
        .toJson(QJsonDocument::Compact);
}

// The ids in the order the rows are shown. A tab that is null or shows its empty view gives an
// empty list, so a comparison fails instead of crashing; a row without an id keeps its place as
// -1.
QList<qint64> idsOf(PaymentsTab *tab)
{
    QList<qint64> ids;
    if (!tab || !tab->list())
        return ids;
    const TransactionListModel *model = tab->list()->transactions();
    for (int row = 0; row < model->rowCount(); ++row)
        ids << model->paymentAt(row).value_or(Payment{}).id.value_or(-1);
    return ids;
}

// Clicks the middle of a row as a user would. The tab must have a list and the row must be in
// view, since the click goes to a point of the viewport; mouse events belong there and not to the
// list around it.
void clickRow(PaymentsTab *tab, int row)
{
    QListView *list = tab->list();
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

// Sent oldest first. The tabs reverse it: approved 3, 2, 1 and pending 4, while the canceled 5 is
// in neither. The tests call charges 1, 2 and 3, of R$ 10, 25 and 60, A, B and C.
const QJsonArray abcHistory{
    charge(1, "approved", 10, "2024-12-01T10:00:00Z"), charge(2, "approved", 25, "2024-12-05T10:00:00Z"),
    charge(4, "pending", 30, "2024-12-06T10:00:00Z"), charge(5, "canceled", 40, "2024-12-07T10:00:00Z"),
    charge(3, "approved", 60, "2024-12-08T10:00:00Z")};

// The totals line of a tab; empty when the tab shows its empty view.
QString totalsOf(PaymentsTab *tab)
{
    return tab && tab->totalsLine() ? tab->totalsLine()->text() : QString();
}

// The panel inside the open dialog. It goes away with that dialog, so it is looked up again after
// each opening.
PaymentsHistoryFilters *filtersPanel(Navigator *nav)
{
    return find<PaymentsHistoryFilters>(nav->topDialog(), "paymentsHistoryFilters");
}
} // namespace

// Each test opens a page in a window of its own with open(), while the sandbox server, the print
// service and the stored filters last for the whole run. A test either reads the sandbox's own
// charges or scripts the next answer, drives the page by mouse and keyboard, and checks the tabs,
// the stored filter and the number of fetches. init() and cleanup() keep what one test leaves
// behind from reaching the next.
class TestHistoryScreens : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<sandbox::SandboxServer> m_server;
    std::unique_ptr<GuiHost> m_host;
    // The navigator holds this object's address, so it must outlive the host, which cleanup()
    // destroys.
    PlatformServices m_services;
    // Owned by m_services; this pointer is kept to read the recorded jobs. They are not cleared
    // between tests, so the count of one job holds because a single test prints.
    RecordingPrintService *m_printer = nullptr;

    // Needs a host, so it can be used from open() on and not before.
    Navigator *nav() { return m_host->navigator(); }

    // The window and its navigator first: a screen asks for the signed-in code as it is made.
    template <typename T, typename... Args> T *open(const QString &accessCode, Args &&...args)
    {
        // The host owns what setPage() is given, so the pointer returned is good until the next
        // open() or cleanup(). The arguments after the access code go to the page's constructor.
        m_host = std::make_unique<GuiHost>(QSize(800, 600));
        m_host->user().accessCode = accessCode;
        nav()->setServices(&m_services);
        auto *page = new T(std::forward<Args>(args)...);
        m_host->setPage(page);
        // Only a warning, since the page itself is made; checks that need a visible window would
        // fail later, with this line in the log to explain them.
        if (!m_host->show())
            qWarning("the window was not exposed");
        return page;
    }

    // Counted since the received requests were last cleared, in init() or in the test itself.
    int fetches() { return requestsTo(*m_server, pointOfSalePath); }

    static QList<qint64> expectedIds(const TransactionList &sent, const QString &status)
    {
        QList<qint64> ids;
        // Walks the server's list backwards and keeps one status, which is the order the tabs must
        // show. A charge without a status counts as an empty one and matches neither "approved"
        // nor "pending".
        for (auto it = sent.crbegin(); it != sent.crend(); ++it) {
            if (it->status().value_or(QString()) != status)
                continue;
            ids << Payment::setPaymentModel(*it).id.value_or(-1);
        }
        return ids;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnvironment>();
        registerApplicationFonts();
        // The one FilterController that the pages and these tests share through instance(); it is
        // made when first asked for.
        singleton().registerLazySingleton<FilterController>([] { return std::make_unique<FilterController>(); });
        m_server = std::make_unique<sandbox::SandboxServer>();
        QVERIFY(m_server->start());
        ServerSettings::setCurrent({m_server->address(), {m_server->certificate()}});
        auto printer = std::make_unique<RecordingPrintService>();
        // Taken before the move below, after which the unique_ptr is null.
        m_printer = printer.get();
        m_services.printService = std::move(printer);
        // No countdown runs in these tests: a charge opened from the history has a status.
    }

    void init()
    {
        // The filters outlive the pages, so without this a bound stored by one test would show up
        // in the next one's panel.
        m_server->clearReceivedRequests();
        FilterController::cleanFilters();
    }

    void cleanup()
    {
        m_host.reset();
        // A scripted answer that was not used up would otherwise be given to the next test's first
        // fetch.
        m_server->clearScripts();
    }

    void tabsListTheServersChargesInReverse()
    {
        // The same history, asked for directly, is the reference for both tabs. This request is
        // then cleared, so the count at the end covers the page's alone.
        const TransactionList sent =
            transactionsOf(awaitTask(implementGetPaymentsHistory(QStringLiteral("PADARIA123"))));
        m_server->clearReceivedRequests();
        auto *page = open<PaymentsHistoryPage>(padaria);
        QCOMPARE(page->result()->view(), FutureBuilderRespost::View::Loading);
        QTRY_COMPARE(page->result()->view(), FutureBuilderRespost::View::Child);
        QCOMPARE(page->allTransactions().size(), sent.size());

        const QList<qint64> approved = expectedIds(sent, QStringLiteral("approved"));
        const QList<qint64> pending = expectedIds(sent, QStringLiteral("pending"));
        QVERIFY(!approved.isEmpty() && !pending.isEmpty());
        QVERIFY(approved.size() + pending.size() < sent.size()); // canceled charges are in neither
        // Only the tab on screen has its list built; the other is built when first asked for.
        QVERIFY(page->findChild<FinishedPayments *>());
        // This check must come before pendingPayments() is called below, because that call builds
        // the tab.
        QVERIFY(!page->findChild<PendingPayments *>());
        QCOMPARE(idsOf(page->finishedPayments()), approved);
        QCOMPARE(idsOf(page->pendingPayments()), pending);

        // The pending tab by its tab label; a rebuild with entries asks nothing again.
        QCOMPARE(page->tabBar()->currentIndex(), 0);
        // The click lands on the bar itself, at the middle of the second label, so the path from
        // mouse to tab is covered and not just setCurrentIndex().
        QTest::mouseClick(page->tabBar(), Qt::LeftButton, Qt::NoModifier, page->tabBar()->tabRect(1).center());
        QTRY_COMPARE(page->tabBar()->currentIndex(), 1);
        QVERIFY(page->pendingPayments()->isVisible());
        page->rebuild();
        QCOMPARE(fetches(), 1);
    }

    void emptyAndFailedHistoriesFetchAgain()
    {
        // A point of sale without charges, so both tabs show their empty view.
        auto *page = open<PaymentsHistoryPage>(QStringLiteral("MERCADO456"));
        QTRY_COMPARE(page->result()->view(), FutureBuilderRespost::View::Child);
        QVERIFY(page->finishedPayments()->emptyView());
        QCOMPARE(page->finishedPayments()->emptyView()->messageLabel()->text(),
                 QStringLiteral("Sem pagamentos\naprovados!"));
        QCOMPARE(page->pendingPayments()->emptyView()->messageLabel()->text(),
                 QStringLiteral("Sem pagamentos\npendentes!"));
        // Empty: every rebuild asks again. This time the server is down.
        m_server->scriptNext(pointOfSalePath, answer(503, R"({"message":"Em manutenção"})"));
        // The toggle serves here as a way to rebuild the page: with no entries, the rebuild
        // fetches again.
        QTest::mouseClick(page->selectionToggle(), Qt::LeftButton);
        QTRY_COMPARE(page->result()->view(), FutureBuilderRespost::View::Error);
        // The text is the "message" of the server's answer, passed through to the operator.
        QCOMPARE(page->result()->errorMessage(), QStringLiteral("Em manutenção"));
        // The one from opening the page and the one from the click.
        QCOMPARE(fetches(), 2);
        // A history with only pending charges, at the next rebuild.
        m_server->scriptNext(pointOfSalePath, answer(200, history({charge(7, "pending", 5, "2024-12-01T10:00:00Z"),
                                                                   charge(8, "refunded", 5, "2024-12-02T10:00:00Z")})));
        // A rebuild after an error asks again too, so the operator can recover without leaving the
        // page.
        QTest::mouseClick(page->selectionToggle(), Qt::LeftButton);
        QTRY_COMPARE(page->result()->view(), FutureBuilderRespost::View::Child);
        QVERIFY(page->finishedPayments()->emptyView());
        QCOMPARE(idsOf(page->pendingPayments()), QList<qint64>{7});
        QCOMPARE(fetches(), 3);
    }

    void aHistoryOverItsLimitIsTooLargeWhileSignInWorks()
    {
        // Signed in under the normal limit first, to compare the limited sign-in with.
        const ResultMap whole = awaitTask(implementAuthToLogin({{QStringLiteral("access_code"), padaria}}));
        QVERIFY(whole.success());
        // The sandbox's history of this point of sale is some 48 KB.
        ServerSettings limited = ServerSettings::current();
        // 8 KB is 8,192 bytes, about a sixth of the history, so the limit is passed well before
        // the end of the answer.
        limited.maxHistoryAnswerBytes = 8 * 1024;
        ServerSettings::setCurrent(limited);
        // The settings are shared by the whole process. The guard puts the default limit back even
        // when a failed check returns early.
        const auto restore = qScopeGuard([] {
            ServerSettings settings = ServerSettings::current();
            settings.maxHistoryAnswerBytes = ServerSettings().maxHistoryAnswerBytes;
            ServerSettings::setCurrent(settings);
        });

        // Sign-in reads the fields that come before the charges.
        const ResultMap signedIn = awaitTask(implementAuthToLogin({{QStringLiteral("access_code"), padaria}}));
        QVERIFY(signedIn.success());
        const QJsonObject record = signedIn.data().toObject();
        QVERIFY(!record.value(QStringLiteral("point_of_sales_name")).toString().isEmpty());
        // Succeeding is not enough: the fields read under the limit must be the same as those read
        // from the whole answer.
        for (const char *key : {"point_of_sales_name", "fantasy_name", "customer_logo"})
            QCOMPARE(record.value(QLatin1StringView(key)), whole.data().toObject().value(QLatin1StringView(key)));

        auto *page = open<PaymentsHistoryPage>(padaria);
        QTRY_COMPARE(page->result()->view(), FutureBuilderRespost::View::Error);
        QCOMPARE(page->result()->errorMessage(), QStringLiteral("Histórico grande demais para este computador"));
        // An answer that is too large fails as a whole; the charges read before the limit are not
        // shown as if they were the full history.
        QVERIFY(page->allTransactions().isEmpty());
    }

    void pickingApprovedChargesForTheStatement()
    {
        // Scripted before open(), because the page fetches as soon as it is made.
        m_server->scriptNext(pointOfSalePath, answer(200, history(abcHistory)));
        QList<Payment> opened;
        // The callback gets the charge of a row that is opened. Collecting them shows both that
        // picking opens nothing and which charge was opened later.
        auto *page = open<PaymentsHistoryPage>(padaria, [&opened](const Payment &p) { opened << p; });
        QTRY_COMPARE(page->result()->view(), FutureBuilderRespost::View::Child);
        FinishedPayments *finished = page->finishedPayments();
        QCOMPARE(idsOf(finished), (QList<qint64>{3, 2, 1}));
        QVERIFY(!page->printButton()->isVisible());

        QTest::mouseClick(page->selectionToggle(), Qt::LeftButton);
        QCOMPARE(page->selectionToggle()->glyph(), char16_t(0xe9cf)); // crossed out
        clickRow(finished, 2);                                        // A
        clickRow(finished, 1);                                        // B
        // Four clicks leave two picks, A and B: the second click on the same row takes it out
        // again.
        clickRow(finished, 0);                                        // C, then C again: dropped
        clickRow(finished, 0);
        QVERIFY(opened.isEmpty());
        QCOMPARE(page->selection().selectedPayments.size(), 2);
        // Shown once something is picked, and not before, as checked above.
        QTRY_VERIFY(page->printButton()->isVisible());

        // Off: the picks and the button stay. Pending rows open, never pick.
        QTest::mouseClick(page->selectionToggle(), Qt::LeftButton);
        QCOMPARE(page->selectionToggle()->glyph(), MaterialIcons::print);
        QVERIFY(page->printButton()->isVisible());
        // Printing works with selection mode off, on the picks that were kept.
        QTest::mouseClick(page->printButton(), Qt::LeftButton);
        QTRY_COMPARE(m_printer->jobs().size(), 1);
        QVERIFY(!m_printer->jobs().first().layouts.isEmpty());
        // The dialog shown for the job closes by itself when it is done; nothing here dismisses
        // it.
        QTRY_COMPARE(nav()->dialogCount(), 0);

        // Turning the mode on starts a new selection, so the old picks and the print button go.
        // Turning it off, as above, keeps them.
        QTest::mouseClick(page->selectionToggle(), Qt::LeftButton);
        QVERIFY(page->selection().selectedPayments.isEmpty());
        QTRY_VERIFY(!page->printButton()->isVisible());
        page->tabBar()->setCurrentIndex(1);
        // Selection mode is still on here, so this shows that a pending charge opens even then.
        clickRow(page->pendingPayments(), 0);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().id, 4);

        // From the keyboard: Space picks in selection mode, Enter opens.
        QListView *list = finished->list();
        page->tabBar()->setCurrentIndex(0);
        list->setFocus();
        // Row 1 of 3, 2, 1 is charge 2.
        list->setCurrentIndex(list->model()->index(1, 0));
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(page->selection().selectedPayments.size(), 1);
        QCOMPARE(page->selection().selectedPayments.first().id, 2);
        // Moves to row 2, charge 1. Return opens it although selection mode is on, where a click
        // would have picked it.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened.last().id, 1);
    }

    void openingAChargeInPlaceAndComingBack()
    {
        // This page holds either the history or one opened charge, so history() and paymentView()
        // can each be null and are tested before use.
        auto *page = open<PaymentHistoryPage>(padaria);
        QTRY_VERIFY(page->history() && page->history()->result()->view() == FutureBuilderRespost::View::Child);
        // A stored filter is not applied to a history opened anew.
        FilterController::instance().minimumValue = 1000000;
        page->history()->tabBar()->setCurrentIndex(1);
        clickRow(page->history()->pendingPayments(), 0);
        QTRY_VERIFY(page->paymentView());
        PaymentPage *view = page->paymentView();
        // A pending charge opens with its own view and the button to verify it, but with no
        // receipt to print.
        QVERIFY(find<PaymentNotMade>(view, "paymentNotMade"));
        QVERIFY(view->verification()->showButton());
        QVERIFY(!view->printButton()->isVisible());
        // Opening uses the charge already in the list, without another fetch.
        QCOMPARE(fetches(), 1);

        QTest::mouseClick(view->frame()->appBar()->backButton(), Qt::LeftButton);
        // Coming back makes the history anew, so a charge paid in the meantime can move to its new
        // tab. That is the second fetch counted below.
        QTRY_VERIFY(page->history());
        QTRY_COMPARE(page->history()->result()->view(), FutureBuilderRespost::View::Child);
        QCOMPARE(fetches(), 2);
        // Equal lists mean the stored minimum removed nothing.
        QCOMPARE(page->history()->shownTransactions(), page->history()->allTransactions());
    }

    void theFiltersPanel()
    {
        m_server->scriptNext(pointOfSalePath, answer(200, history(abcHistory)));
        auto *page = open<PaymentsHistoryPage>(padaria);
        QTRY_COMPARE(page->result()->view(), FutureBuilderRespost::View::Child);

        // Nothing stored: an empty form, most recent first, no "Limpar filtros".
        QTest::mouseClick(page->filterButton(), Qt::LeftButton);
        auto *panel = find<PaymentsHistoryFilters>(nav()->topDialog(), "paymentsHistoryFilters");
        QVERIFY(panel);
        QVERIFY(panel->valueFilter()->minimumField()->text().isEmpty());
        QVERIFY(panel->orderingFilter()->recentFirst());
        QVERIFY(!panel->clearButton());

        // Reversed bounds and the oldest first.
        QTest::keyClicks(panel->valueFilter()->minimumField()->lineEdit(), QStringLiteral("5000"));
        QTest::keyClicks(panel->valueFilter()->maximumField()->lineEdit(), QStringLiteral("1000"));
        QCOMPARE(panel->valueFilter()->minimumField()->text(), QStringLiteral("R$\u00A050,00"));
        QTest::mouseClick(find<QAbstractButton>(panel, "oldestFirstButton"), Qt::LeftButton);
        QTest::mouseClick(panel->filterButton(), Qt::LeftButton);
        QTRY_COMPARE(nav()->dialogCount(), 0);
        QTRY_VERIFY(!page->findChild<PendingPayments *>()); // the other tab waits until shown
        // Stored in reais and put in order: 50 and 10 became 10 to 50.
        QCOMPARE(FilterController::instance().minimumValue, 10.0);
        QCOMPARE(FilterController::instance().maximumValue, 50.0);
        QVERIFY(!FilterController::instance().recentFirst);
        // 10, 25 and 30 kept; the tabs show the server's order for "Mais antigas".
        QCOMPARE(idsOf(page->finishedPayments()), (QList<qint64>{1, 2}));
        QCOMPARE(idsOf(page->pendingPayments()), QList<qint64>{4});
        // Filtering changes what is shown and keeps the fetched list whole, so clearing the filter
        // can bring everything back.
        QCOMPARE(page->allTransactions().size(), 5);

        // Opened again: the stored bounds in order, and "Limpar filtros".
        QTest::mouseClick(page->filterButton(), Qt::LeftButton);
        // The first panel went with its dialog, so the pointer must be renewed before use.
        panel = find<PaymentsHistoryFilters>(nav()->topDialog(), "paymentsHistoryFilters");
        QCOMPARE(panel->valueFilter()->minimumField()->text(), QStringLiteral("R$\u00A010,00"));
        QCOMPARE(panel->valueFilter()->maximumField()->text(), QStringLiteral("R$\u00A050,00"));
        QVERIFY(!panel->orderingFilter()->recentFirst());
        QVERIFY(panel->clearButton());
        // Applies at once and closes the dialog, with no need of "Filtrar". Both the bounds and
        // the order return to their defaults.
        QTest::mouseClick(panel->clearButton(), Qt::LeftButton);
        QTRY_COMPARE(nav()->dialogCount(), 0);
        QCOMPARE(idsOf(page->finishedPayments()), (QList<qint64>{3, 2, 1}));
        QVERIFY(!FilterController::instance().hasBounds());
        QVERIFY(FilterController::instance().recentFirst);

        // Only the order stored: still no "Limpar filtros"; a lone "-" bounds nothing.
        QTest::mouseClick(page->filterButton(), Qt::LeftButton);
        panel = find<PaymentsHistoryFilters>(nav()->topDialog(), "paymentsHistoryFilters");
        // The sign alone is not an amount. It must be stored as no bound at all, not as a minimum
        // of zero.
        QTest::keyClicks(panel->valueFilter()->minimumField()->lineEdit(), QStringLiteral("-"));
        QTest::mouseClick(find<QAbstractButton>(panel, "oldestFirstButton"), Qt::LeftButton);
        QTest::mouseClick(panel->filterButton(), Qt::LeftButton);
        QTRY_COMPARE(nav()->dialogCount(), 0);
        QCOMPARE(idsOf(page->finishedPayments()), (QList<qint64>{1, 2, 3}));
        // The order does not count as a bound, and "Limpar filtros" is offered for bounds only.
        QVERIFY(!FilterController::instance().hasBounds());
        QTest::mouseClick(page->filterButton(), Qt::LeftButton);
        panel = find<PaymentsHistoryFilters>(nav()->topDialog(), "paymentsHistoryFilters");
        QVERIFY(!panel->clearButton());
        QCOMPARE(ValueFilter::amountOf(QStringLiteral("-")), std::nullopt);
    }

    // "N pagamentos · R$ …" over each tab, for the list as shown: it follows "Filtrar" and
    // "Limpar filtros"; a price that cannot be read is counted apart. The filter icon is
    // marked while the list is filtered, not for stored bounds on a freshly opened history.
    void totalsAndTheFilterMarkFollowTheList()
    {
        // Stored before the page opens. Were it applied, the R$ 10 charge would be missing from
        // the totals below.
        FilterController::instance().minimumValue = 20;
        QJsonArray sent = abcHistory;
        QJsonObject unreadable = charge(9, "approved", 0, "2024-12-09T10:00:00Z");
        // Replaces the numeric price with text that is no number. As the last one sent, this
        // charge comes first in the approved tab.
        unreadable.insert(QStringLiteral("price"), QStringLiteral("abc"));
        sent.append(unreadable);
        m_server->scriptNext(pointOfSalePath, answer(200, history(sent)));
        auto *page = open<PaymentsHistoryPage>(padaria);
        QTRY_COMPARE(page->result()->view(), FutureBuilderRespost::View::Child);
        // 10 + 25 + 60 = 95. The fourth charge is in the count but adds nothing to the sum, and
        // the last part of the line says so.
        QCOMPARE(totalsOf(page->finishedPayments()), QStringLiteral("4 pagamentos · R$ 95,00 · 1 sem valor"));
        QCOMPARE(totalsOf(page->pendingPayments()), QStringLiteral("1 pendente · R$ 30,00"));
        QVERIFY(!page->filterActive());
        QVERIFY(!page->filterButton()->mark().isValid());
        QCOMPARE(page->filterButton()->accessibleName(), QStringLiteral("Filtros"));

        // At least 40: one approved charge (and the unreadable one, which no bound removes).
        QTest::mouseClick(page->filterButton(), Qt::LeftButton);
        auto *panel = filtersPanel(nav());
        // The field opens with the stored R$ 20,00, and keys typed would be added to those digits,
        // so it is emptied first.
        panel->valueFilter()->minimumField()->setText(QString());
        QTest::keyClicks(panel->valueFilter()->minimumField()->lineEdit(), QStringLiteral("4000"));
        QTest::mouseClick(panel->filterButton(), Qt::LeftButton);
        QTRY_COMPARE(nav()->dialogCount(), 0);
        // The R$ 60 charge and the unreadable one remain: two in the count, one in the sum.
        QCOMPARE(totalsOf(page->finishedPayments()), QStringLiteral("2 pagamentos · R$ 60,00 · 1 sem valor"));
        // The pending charge of R$ 30 is below the minimum. An empty tab has no totals line, so
        // totalsOf() gives an empty string.
        QVERIFY(page->pendingPayments()->emptyView());
        QCOMPARE(totalsOf(page->pendingPayments()), QString());
        QVERIFY(page->filterActive());
        QVERIFY(page->filterButton()->mark().isValid());
        QCOMPARE(page->filterButton()->accessibleName(), QStringLiteral("Filtros (ativos)"));

        QTest::mouseClick(page->filterButton(), Qt::LeftButton);
        QTest::mouseClick(filtersPanel(nav())->clearButton(), Qt::LeftButton);
        QTRY_COMPARE(nav()->dialogCount(), 0);
        // Clearing also drops the minimum of 20 that was stored before the page opened, so the
        // full totals return.
        QCOMPARE(totalsOf(page->finishedPayments()), QStringLiteral("4 pagamentos · R$ 95,00 · 1 sem valor"));
        QVERIFY(!page->filterButton()->mark().isValid());
        QCOMPARE(page->filterButton()->accessibleName(), QStringLiteral("Filtros"));
    }

    void dateShortcutDays_data()
    {
        // The day counted as today is a column, so the rows that cross a month or a year do not
        // depend on when the test runs.
        QTest::addColumn<DateFilter::Shortcut>("shortcut");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        using S = DateFilter::Shortcut;
        const QDate dec13(2026, 12, 13);
        QTest::newRow("today") << S::Today << dec13 << dec13 << dec13;
        QTest::newRow("yesterday across a year")
            << S::Yesterday << QDate(2027, 1, 1) << QDate(2026, 12, 31) << QDate(2026, 12, 31);
        // Seven days with today among them: 3 March minus 6 days is 25 February, as February 2026
        // has 28 days.
        QTest::newRow("last 7 days across a month")
            << S::LastSevenDays << QDate(2026, 3, 3) << QDate(2026, 2, 25) << QDate(2026, 3, 3);
        QTest::newRow("this month") << S::ThisMonth << dec13 << QDate(2026, 12, 1) << dec13;
        // On the first of the month the range is one day long, and its start must not slip back to
        // the previous month.
        QTest::newRow("this month on its first day")
            << S::ThisMonth << QDate(2026, 12, 1) << QDate(2026, 12, 1) << QDate(2026, 12, 1);
    }
    void dateShortcutDays()
    {
        QFETCH(DateFilter::Shortcut, shortcut);
        QFETCH(QDate, today);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        // The inner parentheses keep the comma between the braces from splitting the macro's
        // arguments.
        QCOMPARE(DateFilter::shortcutDays(shortcut, today), (DateFilter::Days{first, last}));
    }

    // "Hoje", then "Filtrar": today's charges, the latest included; "Ontem" from the keyboard.
    void dateShortcutsFillBothDates()
    {
        // Read once and used for the charges and for the dates expected, so they all speak of the
        // same moment.
        const QDateTime now = QDateTime::currentDateTime();
        const QByteArray justNow = now.toString(Qt::ISODate).toLatin1();
        const QByteArray yesterday = now.addDays(-1).toString(Qt::ISODate).toLatin1();
        m_server->scriptNext(pointOfSalePath, answer(200, history({charge(1, "approved", 10, yesterday.constData()),
                                                                   charge(2, "approved", 20, justNow.constData())})));
        auto *page = open<PaymentsHistoryPage>(padaria);
        QTRY_COMPARE(page->result()->view(), FutureBuilderRespost::View::Child);
        QTest::mouseClick(page->filterButton(), Qt::LeftButton);
        auto *panel = filtersPanel(nav());
        DateFilter *dates = panel->dateFilter();
        QAbstractButton *today = dates->shortcutButton(DateFilter::Shortcut::Today);
        QCOMPARE(today->accessibleName(), QStringLiteral("Hoje"));
        // Strong focus means both Tab and a click can reach the button.
        QCOMPARE(today->focusPolicy(), Qt::StrongFocus);
        QVERIFY(!today->isChecked());
        QTest::mouseClick(today, Qt::LeftButton);
        const QString todayText = DateTimeUtils::toDate(now);
        QCOMPARE(dates->initialField()->text(), todayText);
        QCOMPARE(dates->finalField()->text(), todayText);
        // The mark follows from the two dates matching the shortcut, so at most one of these two
        // buttons is marked after each press.
        QVERIFY(today->isChecked());

        QAbstractButton *yesterdayButton = dates->shortcutButton(DateFilter::Shortcut::Yesterday);
        QCOMPARE(yesterdayButton->accessibleName(), QStringLiteral("Ontem"));
        yesterdayButton->setFocus();
        // Space is the key that presses a focused button in Qt.
        QTest::keyClick(yesterdayButton, Qt::Key_Space);
        QCOMPARE(dates->initialField()->text(), DateTimeUtils::toDate(now.addDays(-1)));
        QVERIFY(yesterdayButton->isChecked() && !today->isChecked());

        // Back to today before filtering, so the last choice is what gets stored and not the
        // "Ontem" in between.
        QTest::mouseClick(today, Qt::LeftButton);
        QTest::mouseClick(panel->filterButton(), Qt::LeftButton);
        QTRY_COMPARE(nav()->dialogCount(), 0);
        // The stored dates are optionals and hold values only after "Filtrar". Just the day is
        // compared, since the time of day differs between the two ends of a range.
        QCOMPARE(FilterController::instance().initialDate->date(), now.date());
        QCOMPARE(FilterController::instance().finalDate->date(), now.date());
        // Charge 2 was made this very second and is still within the final date; yesterday's
        // charge is out.
        QCOMPARE(idsOf(page->finishedPayments()), QList<qint64>{2});
    }

    // "Exportar planilha": the tab on screen, in its order, to the file the operator names;
    // a file that cannot be written is an alert with its reason.
    void exportingTheTabOnScreen()
    {
        m_server->scriptNext(pointOfSalePath, answer(200, history(abcHistory)));
        auto *page = open<PaymentsHistoryPage>(padaria);
        QVERIFY(!page->exportButton()->isEnabled()); // nothing to export before the history comes
        QTRY_COMPARE(page->result()->view(), FutureBuilderRespost::View::Child);
        QCOMPARE(page->exportButton()->accessibleName(), QStringLiteral("Exportar planilha"));

        // Removed with its files when the test returns, so nothing is left on the disk.
        QTemporaryDir dir;
        QList<SaveFileRequest> asked;
        QString answerPath = dir.filePath(QStringLiteral("aprovados.csv"));
        // Takes the place of the system's file dialog. It answers at once with whatever answerPath
        // holds at that moment, so the test picks each target by assigning to the variable, and
        // the file can be checked right after the click.
        setSaveFileChooser([&](QWidget *, const SaveFileRequest &request, SaveFileChosen chosen) {
            asked << request;
            chosen(answerPath);
        });
        // The chooser refers to local variables of this test. The guard is declared after them, so
        // it runs first and takes the chooser out while they still exist, also when a check fails.
        const auto restore = qScopeGuard([] { setSaveFileChooser({}); });
        QTest::mouseClick(page->exportButton(), Qt::LeftButton);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().title, QStringLiteral("Exportar planilha"));
        QCOMPARE(asked.first().fileName, PaymentsSpreadsheet::defaultFileName(QDate::currentDate()));
        QVERIFY(asked.first().fileName.startsWith(QLatin1String("tarvo-pagamentos-")));
        // The lines after the byte-order mark; none without one.
        const auto lines = [](const QString &path) {
            QFile file(path);
            const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            return bytes.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"))
                                                    : QStringList();
        };
        // The approved tab as shown: C, B, A. Times are local; the test checks numbers and values.
        QStringList approved = lines(answerPath);
        QCOMPARE(approved.size(), 5); // the header, three charges and the empty end
        QCOMPARE(approved.first(), QStringLiteral("Número;Data;Hora;Status;Valor"));
        // Charge 3 was made at 10:00 UTC, which is the same date in zones from UTC−10 up to just
        // before UTC+14; the hour would vary, so it is left out of the check.
        QVERIFY(approved.at(1).startsWith(QLatin1String("3;08/12/2024;")));
        QVERIFY(approved.at(1).endsWith(QLatin1String(";Aprovado;60,00")));
        QVERIFY(approved.at(2).startsWith(QLatin1String("2;")) && approved.at(3).startsWith(QLatin1String("1;")));

        // The pending tab.
        page->tabBar()->setCurrentIndex(1);
        // The chooser holds this variable by reference, so the next export goes to the new file.
        answerPath = dir.filePath(QStringLiteral("pendentes.csv"));
        QTest::mouseClick(page->exportButton(), Qt::LeftButton);
        QStringList pending = lines(answerPath);
        // The header, one charge and the empty piece after the last line break.
        QCOMPARE(pending.size(), 3);
        QVERIFY(pending.at(1).startsWith(QLatin1String("4;")) &&
                pending.at(1).endsWith(QLatin1String(";Pendente;30,00")));

        // A folder that does not exist; cancelling asks nothing more and writes nothing.
        answerPath = dir.filePath(QStringLiteral("nenhuma/pasta.csv"));
        QTest::mouseClick(page->exportButton(), Qt::LeftButton);
        QTRY_COMPARE(alertTitle(*nav()), QStringLiteral("Não foi possível salvar a planilha"));
        QVERIFY(!dialogText(*nav(), "alertSubtitle").isEmpty());
        QVERIFY(!QFile::exists(answerPath));
        QVERIFY(pressOk(*nav()));
        QTRY_COMPARE(nav()->dialogCount(), 0);
        setSaveFileChooser([&](QWidget *, const SaveFileRequest &request, SaveFileChosen chosen) {
            asked << request;
            // No path is how the chooser says that the operator cancelled; it must not be treated
            // as a failed write, so no alert follows.
            chosen(std::nullopt);
        });
        QTest::mouseClick(page->exportButton(), Qt::LeftButton);
        // The approved tab, the pending tab, the missing folder and the cancelled one.
        QCOMPARE(asked.size(), 4);
        QCOMPARE(nav()->dialogCount(), 0);
        // The two successful exports and nothing else; entryList() sorts by name, so the order is
        // fixed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"aprovados.csv", "pendentes.csv"}));
    }
};

// The stock main() is enough here, as these tests need no particular set of screens; it makes the
// QApplication and runs the slots.
QTEST_MAIN(TestHistoryScreens)
#include "tst_HistoryScreens.moc"
