/*
 * Opens the alert, loading, content, date and save dialogs and checks how they look, what closes
 * them and what they report to their caller. Every test gets a freshly shown GuiHost, and all but
 * the save dialog open on its Navigator, where the tests find them by object name or in the list
 * of open dialogs. Callbacks and coroutines write into locals of the test, which shows the order
 * in which closing, callback and completion happen. A flow that has to wait is held on a Gate
 * signal until the test emits it.
 */
#include "DialogProbe.h"
#include "EventWaits.h"
#include "GuiHost.h"

#include "ui/dialogs/DatePickerCalendar.h"
#include "ui/dialogs/DialogScrollFrame.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/dialogs/FlowGuard.h"
#include "ui/dialogs/SaveFileChooser.h"
#include "ui/theme/AppFonts.h"
#include "ui/widgets/AuthTextField.h"
#include "ui/widgets/ButtonBase.h"
#include "ui/widgets/DotsLoading.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/ShrinkLabel.h"

#include <QApplication>
#include <QCoroSignal>
#include <QFileDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <stdexcept>

namespace {
// Sends the click to the overlay itself, at a corner the card does not reach. It needs an open
// dialog, since the top one is used without a check.
void clickOutside(GuiHost &host)
{
    QTest::mouseClick(host.navigator()->topDialog(), Qt::LeftButton, {}, QPoint(3, 3));
}

void pressEscape(GuiHost &host)
{
    // Escape goes where a real key press would go, to the focused widget, as long as that lies
    // inside the top dialog. With no focus, or focus on the page behind, the dialog gets the key
    // directly.
    QWidget *target = QApplication::focusWidget();
    if (!target || !host.navigator()->topDialog()->isAncestorOf(target))
        target = host.navigator()->topDialog();
    QTest::keyClick(target, Qt::Key_Escape);
}

// The strings and the function are taken by value because a coroutine goes on after its caller has
// moved on, and references to temporaries would dangle by then. The list behind `events` must
// outlive the wait.
QCoro::Task<> awaitAlert(QString title, std::optional<QString> subtitle, std::function<void()> function,
                         QStringList *events)
{
    // Resumes once the alert is closed and its function has run, so the entry added next marks the
    // very end of the sequence.
    co_await alertMessage(std::move(title), std::move(subtitle), std::move(function));
    events->append(QStringLiteral("completed"));
}

// Holds a flow until the test lets it go on.
class Gate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

// Opens its waiting dialog, waits for the gate, then fails.
QCoro::Task<> failingFlow(Gate *gate)
{
    // The handle lives in the coroutine's frame. When the exception below unwinds that frame, the
    // handle is destroyed and takes its loading dialog with it.
    const LoadingDialog loading = loadingAlert(QStringLiteral("Carregando..."));
    // The flow is suspended here and control returns to the test, which can open or count other
    // dialogs before it emits the signal.
    co_await qCoro(gate, &Gate::opened);
    throw std::runtime_error("the server went away");
}
} // namespace

class TestDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerApplicationFonts(); }

    void init()
    {
        // Runs before each test and before each row of a data table, so no row sees a dialog left
        // over from the one before.
        m_host = std::make_unique<GuiHost>();
        m_host->setPage(new QWidget);
        // If this check fails, Qt Test does not run the test function, so the tests can rely on a
        // window that is up.
        QVERIFY(m_host->show());
    }
    void cleanup() { m_host.reset(); }

    void alertTitleStyles_data()
    {
        QTest::addColumn<bool>("withSubtitle");
        QTest::addColumn<double>("titleSize");
        QTest::addColumn<int>("titleWeight");
        QTest::newRow("title only") << false << 19.0 << 400;
        QTest::newRow("with subtitle") << true << 20.0 << 500;
    }

    void alertTitleStyles()
    {
        QFETCH(bool, withSubtitle);
        QFETCH(double, titleSize);
        QFETCH(int, titleWeight);
        // The returned task is not awaited. The alert is already open when the call returns, and
        // the lookups that follow depend on that.
        alertMessage(QStringLiteral("Erro ao validar código!"),
                     withSubtitle ? std::optional(QStringLiteral("Código inválido")) : std::nullopt);
        auto *title = find<ShrinkLabel>(*m_host, "alertTitle");
        QVERIFY(title);
        QCOMPARE(title->textStyle().size, titleSize);
        QCOMPARE(title->textStyle().weight, titleWeight);
        QCOMPARE(title->textStyle().color, QColor(Qt::black));
        auto *subtitle = find<ShrinkLabel>(*m_host, "alertSubtitle");
        // The subtitle widget must be absent, not just empty, when no subtitle was given; the
        // lookup then gives null.
        QCOMPARE(subtitle != nullptr, withSubtitle);
        if (subtitle) {
            QCOMPARE(subtitle->textStyle().size, 18.0);
            QCOMPARE(subtitle->textStyle().weight, 300);
            // Alignment is a set of flags, so the one bit is tested and a vertical alignment may
            // be set beside it.
            QVERIFY(subtitle->alignment() & Qt::AlignJustify);
        }
        auto *ok = find<ButtonBase>(*m_host, "alertOkButton");
        QCOMPARE(ok->size(), QSize(100, 40));
        // An alert is a dialog but does not count as the navigator's overlay; a loading dialog
        // does, as loadingDialogIsTheNavigatorsOverlay checks.
        QVERIFY(!m_host->navigator()->isOverlayOpen());
    }

    void alertStaysOnClickOutsideAndEscape()
    {
        alertMessage(QStringLiteral("Pagamento não realizado ainda!"));
        QCOMPARE(m_host->navigator()->dialogCount(), 1);
        clickOutside(*m_host);
        pressEscape(*m_host);
        // Gives a close that was put off to the event loop the chance to happen, so the count
        // below would catch it.
        QCoreApplication::processEvents();
        QCOMPARE(m_host->navigator()->dialogCount(), 1);
    }

    void alertOkClosesThenRunsFunctionThenCompletes()
    {
        QStringList events;
        Navigator *nav = m_host->navigator();
        // The coroutine runs up to its wait within this call and leaves the alert open. The list
        // must therefore still be empty on the next line.
        awaitAlert(
            QStringLiteral("Falhou"), std::nullopt,
            [&events, nav] { events << QStringLiteral("function, dialogs open: %1").arg(nav->dialogCount()); },
            &events);
        QVERIFY(events.isEmpty());
        QVERIFY(pressOk(*m_host->navigator()));
        // The text written by the function holds the number of open dialogs at that moment. A 0
        // there shows that the alert was gone before the function ran, and the order of the list
        // shows that completion came last.
        QTRY_COMPARE(events, (QStringList{QStringLiteral("function, dialogs open: 0"), QStringLiteral("completed")}));
    }

    void alertWithoutFunctionOnlyCloses()
    {
        // Puts a second route on the stack. If "Ok" went back one step too far, the size checked
        // at the end would be 1 instead of 2.
        m_host->pushPage(new QWidget);
        QStringList events;
        // The braces pass an empty function, which must be skipped, since calling an empty
        // std::function throws.
        awaitAlert(QStringLiteral("Falhou"), std::nullopt, {}, &events);
        QVERIFY(pressOk(*m_host->navigator()));
        QTRY_COMPARE(events, QStringList{QStringLiteral("completed")});
        QCOMPARE(m_host->navigator()->routeStack().size(), 2);
    }

    void hugeAlertTextIsCut()
    {
        // A whole page sent as a server message: shown cut, without freezing the window.
        const QString page = QStringLiteral("<p>erro</p>").repeated(200000);
        QStringList events;
        awaitAlert(page, page, {}, &events);
        // The source text has 11 × 200000 = 2,200,000 characters. What is shown is the first 2000
        // of them and one ellipsis character, 2001 in all.
        const QString shown = QString(page.left(2000)) + QChar(0x2026);
        QCOMPARE(find<ShrinkLabel>(*m_host, "alertTitle")->text(), shown);
        QCOMPARE(find<ShrinkLabel>(*m_host, "alertSubtitle")->text(), shown);
        // A text of exactly 2000 characters is within the limit and comes back unchanged, without
        // an ellipsis.
        QCOMPARE(alertShownText(QString(2000, QLatin1Char('a'))), QString(2000, QLatin1Char('a')));
        // A character outside the basic plane that the limit would split is left out whole.
        const QString emoji = QString(1999, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80") + u'b';
        // QString counts UTF-16 units: 1999 letters, 2 for the emoji and 1 for the last letter
        // make 2002. A cut at 2000 would keep half of the emoji, so it moves back to 1999.
        QCOMPARE(alertShownText(emoji), QString(1999, QLatin1Char('a')) + QChar(0x2026));
    }

    void longAlertScrollsInsideItsCardWithOkInView()
    {
        const QString message =
            QStringLiteral("O servidor recusou a cobrança por um motivo descrito em detalhe. ").repeated(40).left(2000);
        // Guards the test data: 2000 characters is the longest text shown uncut, so this message
        // puts the most strain on the card.
        QCOMPARE(message.size(), 2000);
        QStringList events;
        awaitAlert(QStringLiteral("Erro ao validar código!"), message, {}, &events);
        DialogOverlay *overlay = m_host->navigator()->topDialog();
        QWidget *card = overlay->card();
        auto *ok = find<ButtonBase>(*m_host, "alertOkButton");
        auto *scroll = find<QScrollArea>(*m_host, "alertScroll");
        QVERIFY(scroll);
        // The card fits the window; the message scrolls inside it and "Ok" is whole in view.
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        QVERIFY(overlay->rect().contains(card->geometry()));
        // The button and the card have their positions relative to their own parents, so both are
        // mapped to the window before they are compared.
        const QRect okInWindow(ok->mapTo(m_host->window(), QPoint(0, 0)), ok->size());
        QVERIFY(QRect(card->mapTo(m_host->window(), QPoint(0, 0)), card->size()).contains(okInWindow));
        QVERIFY(m_host->window()->rect().contains(okInWindow));
        QCOMPARE(ok->size(), QSize(100, 40));
        // The two must not share a single pixel, or the message would run underneath the button.
        QVERIFY(!scroll->geometry().intersects(ok->geometry().translated(ok->parentWidget()->mapTo(card, QPoint()))));

        // The keys that scroll a page reach the message while "Ok" has the focus.
        QCOMPARE(m_host->window()->focusWidget(), ok);
        // The key is sent to the button, not to the scroll area, so this passes only if the dialog
        // hands scrolling keys on to the message.
        QTest::keyClick(ok, Qt::Key_End);
        QCOMPARE(scroll->verticalScrollBar()->value(), scroll->verticalScrollBar()->maximum());
        QTest::keyClick(ok, Qt::Key_PageUp);
        // How far a page step goes depends on the layout, so it is enough that the view has left
        // the end.
        QVERIFY(scroll->verticalScrollBar()->value() < scroll->verticalScrollBar()->maximum());

        // A click where "Ok" is drawn, delivered as the platform does, closes the alert.
        QTest::mouseClick(m_host->window()->windowHandle(), Qt::LeftButton, {}, okInWindow.center());
        QTRY_COMPARE(events, QStringList{QStringLiteral("completed")});
    }

    void loadingDialogIsTheNavigatorsOverlay()
    {
        Navigator *nav = m_host->navigator();
        // Without release() the temporary handle would be destroyed at the end of this statement
        // and would close the dialog at once.
        loadingAlert(QStringLiteral("Conectando...")).release();
        QCOMPARE(nav->dialogCount(), 1);
        QVERIFY(nav->isOverlayOpen());
        QVERIFY(nav->topDialog()->options().fadeIn);
        auto *dots = find<DotsLoading>(*m_host, "loadingDots");
        QCOMPARE(dots->side(), 48); // 8 % of 600
        QCOMPARE(find<ShrinkLabel>(*m_host, "loadingText")->text(), QStringLiteral("Conectando..."));
        // The page below is empty, so a button found anywhere in the window would belong to the
        // dialog, which must offer no way to dismiss it.
        QVERIFY(!m_host->window()->findChild<QAbstractButton *>());

        clickOutside(*m_host);
        pressEscape(*m_host);
        QCoreApplication::processEvents();
        QVERIFY(nav->isOverlayOpen());

        // Tells height from width: 8 % of the new height of 1000 is 80, while 8 % of the width of
        // 800 would be 64.
        m_host->resize(QSize(800, 1000));
        QTRY_COMPARE(dots->side(), 80);

        // Going back does close the loading dialog, although clicks outside and Escape do not, and
        // it is out of the list as soon as the call returns.
        nav->back();
        QVERIFY(!nav->isOverlayOpen());
        QCOMPARE(nav->dialogCount(), 0);
    }

    void openDialogCloses_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("close cross") << QStringLiteral("cross");
        QTest::newRow("click outside") << QStringLiteral("outside");
        QTest::newRow("escape") << QStringLiteral("escape");
    }

    void openDialogCloses()
    {
        QFETCH(QString, how);
        auto *field = new AuthTextField({.labelText = QStringLiteral("Valor")});
        openDialog(field, QStringLiteral("Novo pagamento"));
        Navigator *nav = m_host->navigator();
        QCOMPARE(nav->dialogCount(), 1);
        QVERIFY(!nav->isOverlayOpen());
        QCOMPARE(find<ShrinkLabel>(*m_host, "dialogTitle")->text(), QStringLiteral("Novo pagamento"));
        // Waiting until the field is visible keeps the width checks from reading a size set before
        // the dialog was laid out.
        QTRY_VERIFY(field->isVisible());
        QVERIFY(field->width() <= 300);
        QVERIFY(field->width() >= 250);

        if (how == QLatin1String("cross"))
            QTest::mouseClick(find<IconButton>(*m_host, "dialogCloseButton"), Qt::LeftButton);
        else if (how == QLatin1String("outside"))
            clickOutside(*m_host);
        else
            pressEscape(*m_host);
        // Checked without waiting: each of the three ways takes the dialog off the navigator while
        // the event is being handled.
        QCOMPARE(nav->dialogCount(), 0);
    }

    void openDialogScrollsInALowWindow()
    {
        // Eight fields and a button cannot fit in a height of 300, so the content has to scroll
        // while the frame stays inside the window.
        m_host->resize(QSize(800, 300));
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < 8; ++i)
            column->addWidget(new AuthTextField({.labelText = QStringLiteral("Campo %1").arg(i)}));
        auto *last = new ButtonBase({.text = QStringLiteral("Aplicar"), .onPressed = [] {}, .height = 45});
        column->addWidget(last);
        openDialog(content, QStringLiteral("Filtros"));

        auto *frame = find<DialogScrollFrame>(*m_host, "dialogScrollFrame");
        QVERIFY(frame);
        QTRY_VERIFY(frame->verticalScrollBar()->maximum() > 0);
        QVERIFY(frame->height() <= 300);
        QVERIFY(frame->geometry().top() >= 0);
        frame->verticalScrollBar()->setValue(frame->verticalScrollBar()->maximum());
        // Scrolling moves the content under the viewport. Only the button's position mapped into
        // the viewport tells whether the last row can be reached whole.
        const QRect lastInViewport(last->mapTo(frame->viewport(), QPoint(0, 0)), last->size());
        QVERIFY(frame->viewport()->rect().contains(lastInViewport));

        // A taller window shows it whole.
        m_host->resize(QSize(800, 1000));
        QTRY_COMPARE(frame->verticalScrollBar()->maximum(), 0);
    }

    void dateDialog_data()
    {
        // `picks` are days of the month on show, clicked in order, and `day` is the one the
        // callback should receive.
        QTest::addColumn<QList<int>>("picks");
        QTest::addColumn<QString>("close");
        QTest::addColumn<bool>("called");
        QTest::addColumn<int>("day"); // 0: called with no date
        QTest::newRow("pick and Ok") << QList<int>{15} << QStringLiteral("ok") << true << 15;
        QTest::newRow("second pick wins") << QList<int>{15, 20} << QStringLiteral("ok") << true << 20;
        QTest::newRow("Ok without a pick") << QList<int>{} << QStringLiteral("ok") << true << 0;
        // The three rows that dismiss the dialog pick a day first, to show that a pick made before
        // is thrown away and the callback stays silent.
        QTest::newRow("Cancelar") << QList<int>{15} << QStringLiteral("cancel") << false << 0;
        QTest::newRow("click outside") << QList<int>{15} << QStringLiteral("outside") << false << 0;
        QTest::newRow("escape") << QList<int>{15} << QStringLiteral("escape") << false << 0;
    }

    void dateDialog()
    {
        QFETCH(QList<int>, picks);
        QFETCH(QString, close);
        QFETCH(bool, called);
        QFETCH(int, day);

        int calls = 0;
        // -1 stands for a callback that has not run, which keeps it apart from a callback that ran
        // with 0 dialogs open.
        int openWhenCalled = -1;
        std::optional<QDateTime> received;
        Navigator *nav = m_host->navigator();
        dateTimeDialog([&](std::optional<QDateTime> date) {
            ++calls;
            openWhenCalled = nav->dialogCount();
            received = date;
        });
        auto *calendar = find<DatePickerCalendar>(*m_host, "dateCalendar");
        QVERIFY(calendar);
        // The calendar opens on a month but with no day chosen, which is why "Ok" can report an
        // empty date.
        QVERIFY(!calendar->pickedDate());
        QTRY_VERIFY(calendar->dayTableViewport()->isVisible());

        for (int d : picks) {
            const QDate date(calendar->yearShown(), calendar->monthShown(), d);
            const QRect cell = calendar->dateRect(date);
            // An empty rectangle would mean that the day is not on the grid, and a click at its
            // centre would then land somewhere unrelated.
            QVERIFY(!cell.isEmpty());
            QTest::mouseClick(calendar->dayTableViewport(), Qt::LeftButton, {}, cell.center());
            QCOMPARE(calendar->pickedDate(), std::optional(date));
        }
        // Month and year are read while the calendar is still there; it belongs to the dialog that
        // is about to close.
        const int month = calendar->monthShown();
        const int year = calendar->yearShown();

        if (close == QLatin1String("ok"))
            QTest::mouseClick(find<ButtonBase>(*m_host, "dateOkButton"), Qt::LeftButton);
        else if (close == QLatin1String("cancel"))
            QTest::mouseClick(find<QPushButton>(*m_host, "dateCancelButton"), Qt::LeftButton);
        else if (close == QLatin1String("outside"))
            clickOutside(*m_host);
        else
            pressEscape(*m_host);

        QCOMPARE(nav->dialogCount(), 0);
        QCOMPARE(calls, called ? 1 : 0);
        if (called) {
            // The dialog has to be closed before the callback runs, so that a callback can open
            // another one without stacking it on this one.
            QCOMPARE(openWhenCalled, 0);
            if (day == 0) {
                QVERIFY(!received);
            } else {
                QVERIFY(received);
                // The date arrives as midnight local time at the start of the picked day, so a
                // caller that wants the whole day has to extend it.
                QCOMPARE(*received, QDateTime(QDate(year, month, day), QTime(0, 0), Qt::LocalTime));
            }
        }
    }

    void dateDialogLooks()
    {
        dateTimeDialog([](std::optional<QDateTime>) {});
        auto *calendar = find<DatePickerCalendar>(*m_host, "dateCalendar");
        const QDate today = QDate::currentDate();
        QCOMPARE(calendar->locale(), QLocale(QLocale::Portuguese, QLocale::Brazil));
        QCOMPARE(calendar->firstDayOfWeek(), Qt::Sunday);
        QCOMPARE(calendar->minimumDate(), QDate(1970, 1, 1));
        // The upper bound follows the current year but stops at its first day: in 2030 it would be
        // 1 January 2080, with the rest of 2080 out of reach.
        QCOMPARE(calendar->maximumDate(), QDate(today.year() + 50, 1, 1));
        QCOMPARE(calendar->monthShown(), today.month());
        QCOMPARE(calendar->yearShown(), today.year());
        QCOMPARE(calendar->selectionMode(), QCalendarWidget::SingleSelection);
        QWidget *card = m_host->navigator()->topDialog()->card();
        QCOMPARE(card->size(), QSize(400, 360)); // at most 400 wide; 60 % of 600
        m_host->resize(QSize(1000, 800));
        // Only the height follows the window: 60 % of 800 is 480, while the width stays at 400 in
        // a window 1000 wide.
        QTRY_COMPARE(card->size(), QSize(400, 480));
    }

    void failedFlowClosesItsLoadingDialogAndTellsTheOperator_data()
    {
        QTest::addColumn<bool>("factoryForm");
        QTest::addColumn<bool>("otherOpensLater");
        QTest::newRow("task, other dialog opened before") << false << false;
        QTest::newRow("factory, other dialog opened before") << true << false;
        // Another flow's dialog opened while the failing flow waits, on a later turn of the
        // event loop: it is not the failing flow's to close either.
        QTest::newRow("task, other dialog opened meanwhile") << false << true;
        QTest::newRow("factory, other dialog opened meanwhile") << true << true;
    }

    void failedFlowClosesItsLoadingDialogAndTellsTheOperator()
    {
        QFETCH(bool, factoryForm);
        QFETCH(bool, otherOpensLater);
        Navigator *nav = m_host->navigator();
        Gate gate;
        // Declared outside the branches so that the handle lives until the end of the test. Inside
        // a branch it would close its dialog on leaving the block.
        LoadingDialog other;
        if (!otherOpensLater) {
            other = loadingAlert(QStringLiteral("Outro"));
            QVERIFY(turnEventLoop());
        }

        // The lambda is no coroutine itself; it only returns the task of failingFlow, whose frame
        // has its own copy of the gate pointer. Nothing in the flow needs the lambda to stay
        // alive.
        if (factoryForm)
            runGuarded(std::function<QCoro::Task<>()>([&gate] { return failingFlow(&gate); }));
        else
            runGuarded(failingFlow(&gate));
        if (otherOpensLater) {
            QVERIFY(turnEventLoop());
            other = loadingAlert(QStringLiteral("Outro"));
        }
        // Both loading dialogs must be open before the failure. Otherwise the later check that one
        // of them survived would prove nothing.
        QCOMPARE(nav->dialogCount(), 2);
        Q_EMIT gate.opened();

        QTRY_VERIFY(find<ShrinkLabel>(*m_host, "alertTitle"));
        QCOMPARE(find<ShrinkLabel>(*m_host, "alertTitle")->text(), QStringLiteral("Algo deu errado!"));
        // The operator gets a fixed text; the message carried by the exception does not appear in
        // the alert.
        QCOMPARE(find<ShrinkLabel>(*m_host, "alertSubtitle")->text(),
                 QStringLiteral("Algo deu errado, tente novamente mais tarde!"));
        const QList<DialogOverlay *> open = nav->dialogs();
        // Still two dialogs, but not the same two: the failing flow's loading dialog has gone and
        // the alert has come on top.
        QCOMPARE(open.size(), 2);
        QCOMPARE(open.first(), other.overlay());
        // The last dialog is not a navigation overlay, which sets the alert apart from a loading
        // dialog left behind.
        QVERIFY(!open.last()->options().navigationOverlay);
    }

    // The save dialog is opened and left open: the call returns at once, the answer comes
    // when the operator closes it (a name given, or cancelled), in Portuguese throughout.
    void saveDialogAnswersWithoutBlocking_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("a name given") << true;
        QTest::newRow("cancelled") << false;
    }
    void saveDialogAnswersWithoutBlocking()
    {
        QFETCH(bool, accept);
        QTemporaryDir dir;
        // The outer optional tells whether the callback has run, the inner one what it said: a
        // path, or nothing when the operator cancelled.
        std::optional<std::optional<QString>> answer;
        chooseSaveFile(QApplication::activeWindow(),
                       {.title = QStringLiteral("Exportar planilha"),
                        .directory = dir.path(),
                        .fileName = QStringLiteral("tarvo-pagamentos-2026-12-13.csv"),
                        .nameFilter = QStringLiteral("Planilha CSV (*.csv)"),
                        .defaultSuffix = QStringLiteral("csv")},
                       [&answer](std::optional<QString> path) { answer = std::move(path); });
        QVERIFY(!answer); // returned with the dialog open
        QFileDialog *dialog = nullptr;
        // The file dialog is a window of its own and not on the navigator, so it is looked for
        // among the top-level widgets while the event loop runs.
        QVERIFY(waitUntil([&dialog] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *found = qobject_cast<QFileDialog *>(widget); found && found->isVisible())
                    dialog = found;
            return dialog != nullptr;
        }));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Exportar planilha"));
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog->labelText(QFileDialog::Accept), QStringLiteral("Salvar"));
        QCOMPARE(dialog->labelText(QFileDialog::Reject), QStringLiteral("Cancelar"));
        QCOMPARE(dialog->labelText(QFileDialog::FileName), QStringLiteral("Nome do arquivo:"));
        // Canonical paths are compared because the temporary directory may be reached through a
        // symbolic link, which would make equal places look different.
        QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
        QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("Planilha CSV (*.csv)"));
        // accept() is protected in QFileDialog but public in QDialog. The cast makes the call
        // legal, and being virtual it still runs the file dialog's own version.
        if (accept)
            static_cast<QDialog *>(dialog)->accept();
        else
            dialog->reject();
        // The answer arrives during accept() or reject(), so there is nothing to wait for.
        QVERIFY(answer.has_value());
        if (accept)
            QCOMPARE(*answer, QDir(dir.path()).filePath(QStringLiteral("tarvo-pagamentos-2026-12-13.csv")));
        else
            QCOMPARE(*answer, std::nullopt);
    }

    void loadingDialogHandleClosesOnlyItsOwnDialog()
    {
        Navigator *nav = m_host->navigator();
        {
            // This handle outlives its dialog. When it is destroyed at the end of the block it
            // must notice that, and not close whatever dialog is on top by then.
            const LoadingDialog mine = loadingAlert(QStringLiteral("Meu"));
            nav->back();                                     // someone else closed it already
            loadingAlert(QStringLiteral("Outro")).release(); // another flow's, closed by going back
            QCOMPARE(nav->dialogCount(), 1);
        } // `mine` is gone: the other dialog stays
        QCOMPARE(nav->dialogCount(), 1);
        {
            LoadingDialog early = loadingAlert(QStringLiteral("Cedo"));
            QCOMPARE(nav->dialogCount(), 2);
        } // a flow that forgot its dialog does not leave it up
        QCOMPARE(nav->dialogCount(), 1);
        // The count alone could not tell which dialog is left, so its text is checked as well.
        QCOMPARE(nav->topDialog()->findChild<ShrinkLabel *>(QStringLiteral("loadingText"))->text(),
                 QStringLiteral("Outro"));
    }

private:
    // Built by init() and destroyed by cleanup(), so it is set only while a test is running.
    std::unique_ptr<GuiHost> m_host;
};

QTEST_MAIN(TestDialogs)
#include "tst_Dialogs.moc"
