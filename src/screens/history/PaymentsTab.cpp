/*
 * Builds a history tab: the charges of one status under their totals, or the empty view when there
 * are none. Clicks, keys and the toggle of assistive technology all end in
 * PaymentsListView::activate, which emits either picked or opened, and PaymentsTab connects these
 * signals to the callbacks it was given. The picks belong to the caller: the list holds a const
 * pointer to them and never changes them itself, so they have to outlive it.
 */
#include "screens/history/PaymentsTab.h"

#include "screens/history/PaymentInformationTile.h"
#include "screens/history/TransactionListModel.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/MyThemes.h"
#include "ui/widgets/EmptyList.h"
#include "ui/widgets/SlimScrollBar.h"

#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

PaymentsListView::PaymentsListView(TransactionListModel *model, const PaymentSelection *selection, bool selectable,
                                   QWidget *parent)
    : QListView(parent)
    , m_model(model)
    , m_selection(selection)
    , m_selectable(selectable)
{
    setObjectName(QStringLiteral("paymentsList"));
    // setModel does not take ownership; as a child of the view, the model is destroyed with it.
    // The delegate below gets the view as its parent for the same reason.
    model->setParent(this);
    setModel(model);
    setItemDelegate(new PaymentInformationTile(selection, this));
    // Lets Qt measure one row and use its size for the others, which keeps long histories quick
    // but requires cards of equal height.
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // In pixels, because of the scroll mode above: with the tile's rowHeight of 124, one card is a
    // little over five steps.
    verticalScrollBar()->setSingleStep(24);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView#paymentsList { background: transparent; }"));
    useSlimScrollBar(this);
    setAccessibleName(QStringLiteral("Lista de pagamentos"));
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) { activate(index, true); });
    // A row's picked state is its check state for a screen reader, and the row's toggle action
    // (which goes through Qt's selection) picks and unpicks it: the selection itself is never
    // kept, so it never claims a row that is not picked.
    model->setSelection(selection);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected, const QItemSelection &) {
                // Clearing it comes back here with nothing selected.
                if (selected.isEmpty())
                    return;
                // The row is copied out before the selection is cleared, because clearing it runs
                // this handler again.
                const QModelIndex row = selected.indexes().value(0);
                selectionModel()->clearSelection();
                // Outside selection mode the toggle is only undone: it never opens the charge.
                if (m_selectable && m_selection && m_selection->selectionMode)
                    activate(row, true);
            });
    // The first row is the keyboard's once the list has the focus (focusInEvent).
}

// Picks when pick is set, the tab allows it and selection mode is on; in any other case it opens
// the charge. An invalid index, such as the current one of a list without a keyboard row, or a row
// without a readable charge does nothing.
void PaymentsListView::activate(const QModelIndex &index, bool pick)
{
    if (!index.isValid())
        return;
    const std::optional<Payment> payment = m_model->paymentAt(index.row());
    if (!payment)
        return;
    if (pick && m_selectable && m_selection && m_selection->selectionMode) {
        // The signal runs the page's handler directly, so the selection has already changed when
        // pickChanged tells the model about the row. In the other order the row's old state would
        // be announced.
        Q_EMIT picked(*payment);
        m_model->pickChanged(index.row());
        viewport()->update();
        return;
    }
    Q_EMIT opened(*payment);
}

void PaymentsListView::focusInEvent(QFocusEvent *event)
{
    // Done before the base handler, which may make the first row current when there is none.
    // Leaving the list on row 7 brings row 7 back, as long as the list still has it; the initial 0
    // gives the first row. NoUpdate moves the current row without selecting it.
    if (!currentIndex().isValid() && m_keyboardRow >= 0 && m_keyboardRow < m_model->rowCount())
        selectionModel()->setCurrentIndex(m_model->index(m_keyboardRow, 0), QItemSelectionModel::NoUpdate);
    QListView::focusInEvent(event);
}

void PaymentsListView::focusOutEvent(QFocusEvent *event)
{
    // Remembered before the current index is cleared below, and only if valid, so that losing the
    // focus without a current row keeps the earlier one.
    if (currentIndex().isValid())
        m_keyboardRow = currentIndex().row();
    QListView::focusOutEvent(event);
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

QItemSelectionModel::SelectionFlags PaymentsListView::selectionCommand(const QModelIndex &, const QEvent *) const
{
    return QItemSelectionModel::NoUpdate;
}

void PaymentsListView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // In selection mode Enter picks, as a click does; otherwise it opens the charge.
        activate(currentIndex(), true);
        event->accept();
        return;
    // Like Enter, Space opens the charge when selection mode is off.
    case Qt::Key_Space:
        activate(currentIndex(), true);
        event->accept();
        return;
    default:
        QListView::keyPressEvent(event);
    }
}

PaymentsTab::PaymentsTab(Params params, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The totals have to be taken first: the next line moves the charges into the model.
    m_sums = PaymentTotals::ofStatus(params.payments, params.status.toUtf8());
    auto *model = new TransactionListModel(std::move(params.payments), params.status, params.order);
    // The model has no parent yet, so it is deleted by hand. Returning here leaves m_list and
    // m_totals null, which callers use to recognise the empty view.
    if (model->rowCount() == 0) {
        delete model;
        m_empty = new EmptyList(params.emptyText, MaterialIcons::moneyOff);
        m_empty->setObjectName(QStringLiteral("paymentsEmpty"));
        column->addWidget(m_empty);
        return;
    }
    m_totals = new QLabel(m_sums.text(params.oneName, params.manyName));
    m_totals->setObjectName(QStringLiteral("paymentsTotals"));
    m_totals->setAlignment(Qt::AlignCenter);
    m_totals->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const auto &theme = MyThemes::of();
    m_totals->setFont(theme.subtitle1().font());
    QPalette pal = m_totals->palette();
    pal.setColor(QPalette::WindowText, theme.primaryText());
    m_totals->setPalette(pal);
    column->addWidget(m_totals);
    m_list = new PaymentsListView(model, params.selection, params.selectable);
    column->addWidget(m_list);
    // An empty std::function would throw when the signal called it, so it is not connected.
    if (params.onOpen)
        connect(m_list, &PaymentsListView::opened, this, params.onOpen);
    if (params.onSelect)
        connect(m_list, &PaymentsListView::picked, this, params.onSelect);
}

// Setting both selectable and selection is what lets activate pick in this tab.
FinishedPayments::FinishedPayments(TransactionList payments, const PaymentSelection *selection,
                                   std::function<void(const Payment &)> onSelect,
                                   std::function<void(const Payment &)> onOpen, QWidget *parent,
                                   TransactionListModel::RowOrder order)
    : PaymentsTab(
          {
              .payments = std::move(payments),
              .order = order,
              .status = QStringLiteral("approved"),
              .emptyText = QStringLiteral("Sem pagamentos\naprovados!"),
              .oneName = QStringLiteral("pagamento"),
              .manyName = QStringLiteral("pagamentos"),
              .selectable = true,
              .selection = selection,
              .onSelect = std::move(onSelect),
              .onOpen = std::move(onOpen),
          },
          parent)
{
    setObjectName(QStringLiteral("finishedPayments"));
}

// Leaves selectable, selection and onSelect at their defaults, so a click here opens the charge
// even while the page is in selection mode.
PendingPayments::PendingPayments(TransactionList payments, std::function<void(const Payment &)> onOpen, QWidget *parent,
                                 TransactionListModel::RowOrder order)
    : PaymentsTab(
          {
              .payments = std::move(payments),
              .order = order,
              .status = QStringLiteral("pending"),
              .emptyText = QStringLiteral("Sem pagamentos\npendentes!"),
              .oneName = QStringLiteral("pendente"),
              .manyName = QStringLiteral("pendentes"),
              .onOpen = std::move(onOpen),
          },
          parent)
{
    setObjectName(QStringLiteral("pendingPayments"));
}
