// The screens and dialogs driven by the keyboard alone, the keys going to whatever has the
// focus, as they do at a desk: what each key does, where Tab stops, and the names a screen
// reader (or a test) finds the buttons by.
#include "app/NoInternetPage.h"
#include "model/User.h"
#include "navigation/Navigator.h"
#include "navigation/RouteNames.h"
#include "screens/home/HomePage.h"
#include "screens/home/SidebarXController.h"
#include "screens/login/LoginPage.h"
#include "server/ServerSettings.h"
#include "ui/dialogs/DatePickerCalendar.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/theme/AppFonts.h"
#include "ui/widgets/AuthTextField.h"

#include "Find.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {
// Accepts null, because a window may have no focus widget; a failed comparison then prints
// "(none)" instead of crashing.
QString nameOf(const QWidget *w)
{
    return w ? w->objectName() : QStringLiteral("(none)");
}

// What a screen reader is told a control is called.
QString accessibleName(QWidget *w)
{
    // The interface belongs to Qt's accessibility cache, so it is not deleted here. A missing
    // interface gives an empty name, which everyButtonHasAName() counts as a failure.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}
} // namespace

// One object serves all tests and rows, so init() must rebuild or clear each member that a test
// can change.
class TestKeyboard : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> m_window;
    // The navigator is given this object's address, so init() assigns a new value in place and the
    // address stays good.
    User m_user;
    // Nothing here deletes it. After cleanup() it must not be used until init() has set it again.
    Navigator *m_nav = nullptr;
    // Counts how often the form dialog's field was submitted; outcome() only asks whether it is
    // above zero.
    int m_submitted = 0;
    // The outer optional says whether the callback ran, the inner one holds the date it was given.
    // Cancel and Esc leave the outer one empty, as the tests below check.
    std::optional<std::optional<QDateTime>> m_chosen; // set once the date dialog calls back

    // Asks the window, not the application, so the answer is the widget the window would give the
    // keys to. It is null when nothing in the window has taken the focus.
    QWidget *focused() const { return m_window->focusWidget(); }
    // Looks the focus up again for each key, so a sequence of presses follows the focus as it
    // moves. keyClick sends both press and release, and a button acts on Space only at the
    // release. Something must have the focus.
    void press(int key) { QTest::keyClick(focused(), Qt::Key(key)); }

    // Opens one of the surfaces the keys are tried on.
    void open(const QString &surface)
    {
        // The surface names must match the strings in the data tables and in outcome(); a name
        // that is not listed opens nothing.
        if (surface == QLatin1String("alert")) {
            alertMessage(QStringLiteral("Erro ao validar código!"), QStringLiteral("Código de acesso inválido."));
        } else if (surface == QLatin1String("date dialog")) {
            // The callback writes to this object, which outlives the dialog because cleanup()
            // destroys the window first.
            dateTimeDialog([this](std::optional<QDateTime> date) { m_chosen = date; });
        } else if (surface == QLatin1String("no-connection screen")) {
            // Replaces the login screen instead of covering it, so here the result is read from
            // the current route and not from the number of dialogs.
            m_nav->offAllNamed(RouteNames::noInternet);
        } else if (surface == QLatin1String("form dialog")) {
            // Submitting only raises the counter and closes nothing, so the dialog is still open
            // when outcome() reports "form submitted".
            auto *field = new AuthTextField(
                {.labelText = QStringLiteral("Valor"), .onFieldSubmitted = [this](const QString &) { ++m_submitted; }});
            // Names the outer field. The focus goes to the line edit inside it, which has its own
            // name, "authFieldInput".
            field->setObjectName(QStringLiteral("valueField"));
            openDialog(field, QStringLiteral("Novo pagamento"));
        }
    }

    // What the key did, in the terms of the table.
    QString outcome(const QString &surface) const
    {
        // Each row opens a single dialog over a page, so a count of zero means that this dialog
        // has closed. QTRY_COMPARE may call this function many times, so it must change nothing.
        if (surface == QLatin1String("alert"))
            return m_nav->dialogCount() == 0 ? QStringLiteral("closed") : QStringLiteral("stays open");
        // Whether the dialog is open is asked first, because the calendar can be looked up only
        // while it exists.
        if (surface == QLatin1String("date dialog")) {
            if (m_nav->dialogCount() == 0)
                return m_chosen ? QStringLiteral("closed, a date chosen") : QStringLiteral("closed, nothing chosen");
            // pickedDate() is an optional, and an empty optional never equals a date, so having no
            // pick falls through to "nothing picked".
            auto *calendar = find<DatePickerCalendar>(m_window.get(), "dateCalendar");
            return calendar->pickedDate() == QDate::currentDate() ? QStringLiteral("today picked")
                                                                  : QStringLiteral("nothing picked");
        }
        // The reload button leads to the splash route, which is how a reload is recognised.
        if (surface == QLatin1String("no-connection screen"))
            return m_nav->currentRoute() == RouteNames::splash ? QStringLiteral("reloads") : QStringLiteral("stays");
        if (m_nav->dialogCount() == 0)
            return QStringLiteral("closed");
        // Checked before the text, since Return leaves the field empty and would otherwise read as
        // "nothing".
        if (m_submitted > 0)
            return QStringLiteral("form submitted");
        // Searches from the top dialog because the login page underneath has an input of the same
        // name.
        auto *input = m_nav->topDialog()->findChild<QLineEdit *>(QStringLiteral("authFieldInput"));
        return input->text() == QLatin1String(" ") ? QStringLiteral("space typed") : QStringLiteral("nothing");
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Done once for the whole run: the fonts belong to the application, not to the window that
        // each test makes anew.
        registerApplicationFonts();
        // Screens that ask the payment server (the history) ask a closed port of this computer.
        ServerSettings::setCurrent({QStringLiteral("127.0.0.1:1"), {}});
    }

    void init()
    {
        // What an earlier row submitted or chose would otherwise be taken for the result of this
        // one.
        m_submitted = 0;
        m_chosen.reset();
        m_user = User();
        m_user.setUserData(QStringLiteral("CODE"), QJsonObject{{QStringLiteral("point_of_sales_name"), "Loja"}});
        m_window = std::make_unique<QWidget>();
        m_window->resize(800, 600);
        m_nav = new Navigator(m_window.get(), &m_user, m_window.get());
        // The splash is a bare label that leads nowhere. The route therefore stays on splash after
        // a reload, and outcome() can see it.
        m_nav->setRoutes({
            {RouteNames::splash, [](const RouteContext &) -> QWidget * { return new QLabel("splash"); }, {}, {}},
            {RouteNames::login, [](const RouteContext &) -> QWidget * { return new LoginPage; }, {}, {}},
            {RouteNames::home, [](const RouteContext &) -> QWidget * { return new HomePage; }, {}, {}},
            {RouteNames::noInternet, [](const RouteContext &) -> QWidget * { return new NoInternetPage; }, {}, {}},
        });
        // Login is the page underneath in the dialog tests, and its input is the one
        // focusGoesBackWhenADialogCloses() types into. The routes must be set before this call.
        m_nav->offAllNamed(RouteNames::login);
        m_window->show();
        m_window->activateWindow();
        // A widget has the keyboard focus only in an active window, and the calendar draws its
        // cursor only with the focus. Without this wait the results would depend on the window
        // system's timing.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    // Some tests end with a dialog still open; it goes away with the window.
    void cleanup() { m_window.reset(); }

    // Each row gives the surface, the name of the widget that must have the focus on opening, the
    // key, and the words outcome() must return.
    void keysDoWhatTheDesktopExpects_data()
    {
        QTest::addColumn<QString>("surface");
        QTest::addColumn<QString>("focusedAtOpen");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("expected");
        const QString alert = QStringLiteral("alert"), date = QStringLiteral("date dialog"),
                      offline = QStringLiteral("no-connection screen"), form = QStringLiteral("form dialog");
        // "qt_calendar_calendarview" is the name Qt gives the table inside a QCalendarWidget. That
        // inner table holds the focus, not the calendar around it.
        const QString ok = QStringLiteral("alertOkButton"), table = QStringLiteral("qt_calendar_calendarview"),
                      reload = QStringLiteral("reloadButton"), input = QStringLiteral("authFieldInput");
        QTest::newRow("alert, Enter") << alert << ok << int(Qt::Key_Return) << QStringLiteral("closed");
        QTest::newRow("alert, Space") << alert << ok << int(Qt::Key_Space) << QStringLiteral("closed");
        // The alert has to be answered with its button, so Esc must leave it open.
        QTest::newRow("alert, Esc") << alert << ok << int(Qt::Key_Escape) << QStringLiteral("stays open");
        // Key_Enter is the key on the number pad, while the other Enter rows send Key_Return, the
        // main one. Here either Enter or Space picks the day under the cursor and keeps the dialog
        // open.
        QTest::newRow("date dialog, Enter") << date << table << int(Qt::Key_Enter) << QStringLiteral("today picked");
        QTest::newRow("date dialog, Space") << date << table << int(Qt::Key_Space) << QStringLiteral("today picked");
        QTest::newRow("date dialog, Esc")
            << date << table << int(Qt::Key_Escape) << QStringLiteral("closed, nothing chosen");
        QTest::newRow("no-connection screen, Enter")
            << offline << reload << int(Qt::Key_Return) << QStringLiteral("reloads");
        QTest::newRow("no-connection screen, Space")
            << offline << reload << int(Qt::Key_Space) << QStringLiteral("reloads");
        QTest::newRow("no-connection screen, Esc")
            << offline << reload << int(Qt::Key_Escape) << QStringLiteral("stays");
        QTest::newRow("form dialog, Enter") << form << input << int(Qt::Key_Return) << QStringLiteral("form submitted");
        // In a text field Space is a character like any other and must not press anything.
        QTest::newRow("form dialog, Space") << form << input << int(Qt::Key_Space) << QStringLiteral("space typed");
        QTest::newRow("form dialog, Esc") << form << input << int(Qt::Key_Escape) << QStringLiteral("closed");
    }

    void keysDoWhatTheDesktopExpects()
    {
        QFETCH(QString, surface);
        QFETCH(QString, focusedAtOpen);
        QFETCH(int, key);
        QFETCH(QString, expected);
        open(surface);
        // Compared without waiting: a surface has to place the focus while it opens, or the first
        // key would go elsewhere.
        QCOMPARE(nameOf(focused()), focusedAtOpen);
        press(key);
        // Polls, because a dialog or route may change only after the event loop has run.
        QTRY_COMPARE(outcome(surface), expected);
    }

    void loadingDialogIgnoresEscape()
    {
        // release() detaches the returned handle, so the dialog stays up after this statement, as
        // the last check needs.
        loadingAlert(QStringLiteral("Conectando...")).release();
        press(Qt::Key_Escape);
        press(Qt::Key_Return);
        // Lets a queued close take effect, so that a dialog about to go away is not counted as
        // open.
        QCoreApplication::processEvents();
        QVERIFY(m_nav->isOverlayOpen());
    }

    void focusGoesBackWhenADialogCloses()
    {
        auto *input = find<QLineEdit>(m_window.get(), "authFieldInput");
        // A line edit selects its whole text when it gets the focus by Tab; it is still empty
        // here, so the typing that follows replaces nothing.
        input->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(input, QStringLiteral("ABC"));
        // Two dialogs, one over the other: each hands the focus back to where it was.
        loadingAlert(QStringLiteral("Conectando...")).release();
        alertMessage(QStringLiteral("Aviso"));
        QCOMPARE(nameOf(focused()), QStringLiteral("alertOkButton"));
        press(Qt::Key_Return);
        // Return closes the alert alone: two dialogs become one, and the loading dialog is on top
        // again.
        QTRY_COMPARE(m_nav->dialogCount(), 1);
        QCOMPARE(focused(), m_nav->topDialog()); // the loading dialog has no control of its own
        // Keys cannot close the loading dialog, but back() does.
        m_nav->back();
        QCOMPARE(focused(), input);
        press(Qt::Key_D);
        // Key_D without Shift types a small "d". It lands after "ABC", which shows that the
        // returning focus neither selected the text nor moved the caret.
        QCOMPARE(input->text(), QStringLiteral("ABCd"));
    }

    void dateDialogCalendarByKeys()
    {
        open(QStringLiteral("date dialog"));
        auto *calendar = find<DatePickerCalendar>(m_window.get(), "dateCalendar");
        const QDate today = QDate::currentDate();
        // The keyboard cursor starts on today and is drawn while the calendar has the focus.
        QCOMPARE(calendar->selectedDate(), today);
        QVERIFY(calendar->keyboardCursorShown());
        // Two steps right are two days and one step down is a week, 1 + 1 + 7 = 9 days. From the
        // 10th the cursor comes to the 19th; the sum also holds across the end of a month.
        press(Qt::Key_Right);
        press(Qt::Key_Right);
        press(Qt::Key_Down);
        QCOMPARE(calendar->selectedDate(), today.addDays(9));
        QVERIFY(!calendar->pickedDate()); // moving is not picking
        press(Qt::Key_Return);
        // Wrapped in an optional because QCOMPARE is given two values of the same type.
        QCOMPARE(calendar->pickedDate(), std::optional(today.addDays(9)));
        // Tab to "Cancelar", then "Ok"; the cursor is no longer drawn.
        press(Qt::Key_Tab);
        QCOMPARE(nameOf(focused()), QStringLiteral("dateCancelButton"));
        QVERIFY(!calendar->keyboardCursorShown());
        press(Qt::Key_Tab);
        QCOMPARE(nameOf(focused()), QStringLiteral("dateOkButton"));
        press(Qt::Key_Return);
        QCOMPARE(m_nav->dialogCount(), 0);
        // The first test asks whether the callback ran, the second whether it was given a date.
        QVERIFY(m_chosen && *m_chosen);
        // The arrow opens the outer optional and value() the inner one. Only the day is compared,
        // not the time that comes with it.
        QCOMPARE(m_chosen->value().date(), today.addDays(9));
    }

    void dateDialogCancelByKeys()
    {
        open(QStringLiteral("date dialog"));
        // Picks today first, so that cancelling has a pick to throw away.
        press(Qt::Key_Space);
        press(Qt::Key_Tab);
        press(Qt::Key_Return); // "Cancelar"
        QCOMPARE(m_nav->dialogCount(), 0);
        // Cancelling does not call the callback at all, not even with an empty date.
        QVERIFY(!m_chosen);
    }

    // The stops are listed in Tab order. Which one has the focus at the start does not matter,
    // since the test rotates what it saw to begin with the first name listed.
    void tabStopsAreTheVisibleControls_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QStringList>("stops");
        QTest::newRow("login") << RouteNames::login
                               << QStringList{"authFieldInput", "eyeToggle", "keepConnectedSwitch", "validateButton"};
        QTest::newRow("home") << RouteNames::home
                              << QStringList{"menuProfile",         "menuPayments", "menuHistory",
                                             "menuCustomerDisplay", "menuLogout",   "sidebarToggle"};
        QTest::newRow("no connection") << RouteNames::noInternet << QStringList{"reloadButton"};
    }

    void tabStopsAreTheVisibleControls()
    {
        QFETCH(QString, route);
        QFETCH(QStringList, stops);
        m_nav->offAllNamed(route);
        QWidget *page = m_nav->currentPage();
        // Round the focus chain once from wherever the screen starts.
        QStringList seen;
        // The loop normally ends at the first repeated name. The limit, 15 presses for four stops,
        // ends it when the focus never comes round.
        for (int i = 0; i < 3 * stops.size() + 3; ++i) {
            press(Qt::Key_Tab);
            QWidget *w = focused();
            // The focus must not leave the page, for instance for a widget of the window around
            // it.
            QVERIFY(w && page->isAncestorOf(w));
            // A widget clipped away by its parents still reports isVisible(), so the region really
            // showing is checked too.
            QVERIFY2(w->isVisible() && !w->visibleRegion().isEmpty(), qPrintable(nameOf(w)));
            // The repeated name is not added, but the focus stays on that widget, and the backward
            // walk starts from there.
            if (seen.contains(nameOf(w)))
                break;
            seen << nameOf(w);
        }
        // The same order backwards.
        QStringList back{nameOf(focused())};
        // One press fewer than there are stops, since the starting widget is already in the list.
        // Prepending makes the list read in Tab order again.
        for (int i = 1; i < stops.size(); ++i) {
            press(Qt::Key_Backtab);
            back.prepend(nameOf(focused()));
        }
        // If login's first Tab lands on "eyeToggle", the list ends with "authFieldInput", and
        // rotating brings that to the front. If the first stop was never reached, find() returns
        // the end, nothing moves and the comparison fails.
        std::rotate(seen.begin(), std::find(seen.begin(), seen.end(), stops.first()), seen.end());
        QCOMPARE(seen, stops);
        std::rotate(back.begin(), std::find(back.begin(), back.end(), stops.first()), back.end());
        QCOMPARE(back, stops);
    }

    void everyButtonHasAName_data()
    {
        QTest::addColumn<QString>("surface");
        for (const char *s : {"login", "home", "home, payments", "home, history", "no connection", "alert", "loading",
                              "form dialog", "date dialog"})
            QTest::newRow(s) << QString::fromLatin1(s);
    }

    void everyButtonHasAName()
    {
        QFETCH(QString, surface);
        // Covers three rows, the ending of the name choosing the sidebar entry: 1 for payments, 2
        // for history, 0 for plain "home". The "login" row needs no branch, as init() has already
        // opened that page.
        if (surface.startsWith(QLatin1String("home"))) {
            m_nav->offAllNamed(RouteNames::home);
            auto *home = qobject_cast<HomePage *>(m_nav->currentPage());
            home->controller()->selectIndex(surface.endsWith(QLatin1String("payments"))  ? 1
                                            : surface.endsWith(QLatin1String("history")) ? 2
                                                                                         : 0);
        } else if (surface == QLatin1String("no connection"))
            m_nav->offAllNamed(RouteNames::noInternet);
        else if (surface == QLatin1String("alert"))
            open(QStringLiteral("alert"));
        else if (surface == QLatin1String("loading"))
            loadingAlert(QStringLiteral("Conectando...")).release();
        else if (surface == QLatin1String("form dialog"))
            open(QStringLiteral("form dialog"));
        else if (surface == QLatin1String("date dialog"))
            open(QStringLiteral("date dialog"));
        QCoreApplication::processEvents();
        int buttons = 0;
        // The search goes through the whole window, so it also finds buttons on hidden pages;
        // these are skipped, since the user cannot reach them.
        for (QAbstractButton *button : m_window->findChildren<QAbstractButton *>()) {
            if (!button->isVisible())
                continue;
            ++buttons;
            // A name of spaces alone counts as none. The message gives the object name and the
            // class, because a button without a name is otherwise hard to trace.
            QVERIFY2(!accessibleName(button).trimmed().isEmpty(),
                     qPrintable(QStringLiteral("%1 (%2)").arg(nameOf(button), button->metaObject()->className())));
        }
        // Without this count the loop would pass on a screen where it found no buttons.
        QVERIFY(buttons >= 3); // at least the title bar's, where a screen has one
    }
};

// QTEST_MAIN makes the QApplication that widgets need. The class is declared in a .cpp file, so
// its moc output has to be included after it.
QTEST_MAIN(TestKeyboard)
#include "tst_Keyboard.moc"
