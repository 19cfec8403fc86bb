// What a screen reader gets from the screens and dialogs, read through Qt's accessibility
// interfaces (the same ones AT-SPI and UI Automation read), and the events that make it
// speak: every control's role, name and states, one table per screen; the outcome of a
// charge and every alert announced when they appear; and the keys that stand in for the
// mouse.
#include "EventWaits.h"
#include "Find.h"
#include "GuiHost.h"
#include "SteppedTicks.h"
#include "TestEnvironment.h"

#include "platform/PlatformServices.h"
#include "sandbox/SandboxServer.h"
#include "screens/history/filters/PaymentsHistoryFilters.h"
#include "screens/home/HomePage.h"
#include "screens/home/SidebarXController.h"
#include "screens/login/LoginPage.h"
#include "screens/payment/NewPaymentPage.h"
#include "screens/payment/PaymentConfirmVerification.h"
#include "screens/payment/PaymentPage.h"
#include "server/ServerSettings.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/page/FutureBuilderRespost.h"
#include "ui/theme/AppFonts.h"
#include "ui/widgets/AuthTextField.h"
#include "ui/widgets/ButtonBase.h"
#include "ui/widgets/CustomTabBar.h"

#include <QAccessible>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

namespace {
const QString padaria = QStringLiteral("PADARIA123");

struct Heard {
    QString name;
    QAccessible::Event type;
};

// Every event a screen reader would be sent, in order.
QList<Heard> &heard()
{
    static QList<Heard> events;
    return events;
}

void listen(QAccessibleEvent *event)
{
    QAccessibleInterface *iface = event->accessibleInterface();
    heard().append({iface ? iface->text(QAccessible::Name) : QString(), event->type()});
}

QAccessibleInterface *accessible(QObject *object)
{
    return object ? QAccessible::queryAccessibleInterface(object) : nullptr;
}

// The position in what was heard of the first `type` event named `name`; -1 if none.
int heardAt(const QString &name, QAccessible::Event type)
{
    for (int i = 0; i < heard().size(); ++i)
        if (heard().at(i).name == name && heard().at(i).type == type)
            return i;
    return -1;
}

struct Expected {
    const char *object;
    QAccessible::Role role;
    QString name;
};

// Checks one screen's table: each object has its role and its name.
bool matches(QWidget *root, const QList<Expected> &table)
{
    for (const Expected &row : table) {
        auto *widget = root->findChild<QWidget *>(QString::fromLatin1(row.object));
        QAccessibleInterface *iface = accessible(widget);
        if (!iface) {
            qWarning("no %s", row.object);
            return false;
        }
        if (iface->role() != row.role || iface->text(QAccessible::Name) != row.name) {
            qWarning("%s: role %d name \"%s\"", row.object, int(iface->role()),
                     qPrintable(iface->text(QAccessible::Name)));
            return false;
        }
    }
    return true;
}
} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<sandbox::SandboxServer> m_server;
    std::unique_ptr<GuiHost> m_host;
    PlatformServices m_services;
    qint64 m_now = 0;

    void open(QWidget *page)
    {
        m_host = std::make_unique<GuiHost>(QSize(800, 600));
        m_host->user().accessCode = padaria;
        m_host->navigator()->setServices(&m_services);
        m_host->setPage(page);
        QVERIFY(m_host->show());
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnvironment>();
        registerApplicationFonts();
        // What a screen reader connecting does: the platform's accessibility switched on.
        QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
        if (!platform)
            QSKIP("this platform has no accessibility");
        platform->setActive(true);
        QAccessible::installUpdateHandler(listen);
        QVERIFY(QAccessible::isActive());
        m_server = std::make_unique<sandbox::SandboxServer>();
        QVERIFY(m_server->start());
        ServerSettings::setCurrent({m_server->address(), {m_server->certificate()}});
        PaymentConfirmVerification::setTimingFactory([this] {
            return PaymentConfirmVerification::Timing{std::make_unique<SteppedTicks>(), [this] { return m_now; }};
        });
    }
    void init() { heard().clear(); }
    void cleanup() { m_host.reset(); }
    void cleanupTestCase() { QAccessible::installUpdateHandler(nullptr); }

    // The login screen: every control named, the code field focused as the screen appears.
    void loginScreen()
    {
        auto *login = new LoginPage;
        open(login);
        QVERIFY(matches(login, {
                                   {"authFieldInput", QAccessible::EditableText, QStringLiteral("Código de acesso")},
                                   {"eyeToggle", QAccessible::Button, QStringLiteral("Mostrar código")},
                                   {"keepConnectedSwitch", QAccessible::CheckBox, QStringLiteral("Lembre-me?")},
                                   {"validateButton", QAccessible::Button, QStringLiteral("Validar código")},
                               }));
        auto *field = find<QLineEdit>(login, "authFieldInput");
        QTRY_VERIFY(field->hasFocus());
        QVERIFY(accessible(field)->state().focused);
        QVERIFY(accessible(field)->state().passwordEdit);
        QVERIFY(accessible(find<QWidget>(login, "keepConnectedSwitch"))->state().checked);
        // The eye says what it will do next.
        QTest::mouseClick(find<QWidget>(login, "eyeToggle"), Qt::LeftButton);
        QCOMPARE(accessible(find<QWidget>(login, "eyeToggle"))->text(QAccessible::Name),
                 QStringLiteral("Ocultar código"));
        QVERIFY(!accessible(field)->state().passwordEdit);
    }

    // A new charge: the title is a heading, the value reads as one element, the QR code is
    // an image named with the value, the countdown a progress bar with its value.
    void paymentViewAndItsOutcome()
    {
        auto *home = new HomePage;
        open(home);
        home->controller()->selectIndex(1);
        auto *payments = qobject_cast<NewPaymentPage *>(home->currentPage());
        QVERIFY(payments);
        payments->openForm(QStringLiteral("1234"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        PaymentPage *view = payments->paymentView();
        QVERIFY(view);
        QTRY_COMPARE(view->result()->view(), FutureBuilderRespost::View::Child);
        const QString value = QStringLiteral("R$\u00A012,34");
        QVERIFY(matches(view, {
                                  {"pageTitle", QAccessible::Heading, QStringLiteral("Pagamento")},
                                  {"valueLabel", QAccessible::StaticText, QStringLiteral("Valor: ") + value},
                                  {"qrCodeImage", QAccessible::Graphic, QStringLiteral("QR code Pix de ") + value},
                                  {"countdownBar", QAccessible::ProgressBar,
                                   QStringLiteral("Tempo restante da verificação automática")},
                                  {"shareButton", QAccessible::Button, QStringLiteral("Compartilhar código")},
                              }));
        QCOMPARE(accessible(find<QWidget>(view, "valueLabel"))->childCount(), 0);
        QAccessibleValueInterface *bar = accessible(find<QWidget>(view, "countdownBar"))->valueInterface();
        QVERIFY(bar);
        QCOMPARE(bar->currentValue().toDouble(), 100.0);
        QCOMPARE(bar->maximumValue().toDouble(), 100.0);

        // Found paid: the outcome is said before the focus moves to "OK".
        heard().clear();
        view->onPaymentFinished();
        QTRY_VERIFY(heardAt(QStringLiteral("OK"), QAccessible::Focus) >= 0);
        const int said = heardAt(QStringLiteral("Pagamento confirmado!"), QAccessible::Alert);
        QVERIFY(said >= 0);
        QVERIFY(said < heardAt(QStringLiteral("OK"), QAccessible::Focus));
    }

    // A charge opened from the history: the not-paid outcome is said, and Esc or Alt+Left
    // leave it as the back arrow does.
    void historyChargeSaysItsOutcomeAndLeavesByKey_data()
    {
        QTest::addColumn<QKeyCombination>("keys");
        QTest::newRow("Esc") << QKeyCombination(Qt::Key_Escape);
        QTest::newRow("Alt+Left") << QKeyCombination(Qt::AltModifier, Qt::Key_Left);
    }
    void historyChargeSaysItsOutcomeAndLeavesByKey()
    {
        QFETCH(QKeyCombination, keys);
        auto pending = std::make_shared<Payment>();
        pending->id = 1002;
        pending->value = QStringLiteral("R$\u00A045,90");
        pending->status = QStringLiteral("pending");
        int backs = 0;
        auto *view = new PaymentPage(pending, [&backs] { ++backs; });
        open(view);
        QTRY_VERIFY(heardAt(QStringLiteral("Pagamento não realizado!"), QAccessible::Alert) >= 0);
        view->verification()->verifyButton()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), keys.key(), keys.keyboardModifiers());
        QCOMPARE(backs, 1);
    }

    // Alerts and dialogs: their roles, named by their titles and described by their texts,
    // and announced as they open.
    void alertsAndDialogsAreNamedAndAnnounced()
    {
        open(new QWidget);
        alertMessage(QStringLiteral("Erro ao validar código!"), QStringLiteral("Código inválido."));
        QWidget *alert = m_host->window()->findChild<QWidget *>(QStringLiteral("alertDialog"));
        QVERIFY(alert);
        QAccessibleInterface *iface = accessible(alert);
        QCOMPARE(iface->role(), QAccessible::AlertMessage);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Erro ao validar código!"));
        QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("Código inválido."));
        QTRY_VERIFY(heardAt(QStringLiteral("Erro ao validar código!"), QAccessible::Alert) >= 0);
        m_host->navigator()->back();

        openDialog(new QWidget, QStringLiteral("Novo pagamento"));
        QWidget *form = m_host->window()->findChild<QWidget *>(QStringLiteral("formDialog"));
        QVERIFY(form);
        QCOMPARE(accessible(form)->role(), QAccessible::Dialog);
        QCOMPARE(accessible(form)->text(QAccessible::Name), QStringLiteral("Novo pagamento"));
        QTRY_VERIFY(heardAt(QStringLiteral("Novo pagamento"), QAccessible::DialogStart) >= 0);
        m_host->navigator()->back();

        // A refused charge's message is said when its error view appears.
        heard().clear();
        auto *result = new FutureBuilderRespost(ResultSnapshot::waiting(), false, new QWidget);
        m_host->setPage(result);
        result->setSnapshot(ResultSnapshot::failed());
        QVERIFY(heardAt(QStringLiteral("Algo deu errado!"), QAccessible::Alert) >= 0);
    }

    // The history's tabs: a page tab list of page tabs, the current one selected; pressing
    // one through its action makes it current, and the change is heard.
    void tabsAreAPageTabList()
    {
        auto *page = new QWidget;
        auto *bar = new CustomTabBar(QMargins(16, 0, 16, 0), page);
        open(page);
        QAccessibleInterface *list = accessible(bar);
        QCOMPARE(list->role(), QAccessible::PageTabList);
        QCOMPARE(list->childCount(), 2);
        QStringList names;
        for (int i = 0; i < 2; ++i) {
            QAccessibleInterface *tab = list->child(i);
            QCOMPARE(tab->role(), QAccessible::PageTab);
            QCOMPARE(tab->state().selected, i == 0);
            names << tab->text(QAccessible::Name);
        }
        QCOMPARE(names, (QStringList{QStringLiteral("Aprovados"), QStringLiteral("Pendentes")}));
        heard().clear();
        QAccessibleInterface *pending = list->child(1);
        QVERIFY(pending->actionInterface());
        pending->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(bar->currentIndex(), 1);
        QVERIFY(pending->state().selected);
        QVERIFY(!list->child(0)->state().selected);
        QVERIFY(heardAt(QStringLiteral("Pendentes"), QAccessible::StateChanged) >= 0);
    }

    // A scroll area asked for children past its end (a screen reader with an old count)
    // answers nothing instead of reading past its end.
    void scrollAreasCheckTheChildAskedFor()
    {
        auto *page = new QWidget;
        auto *scroll = new QScrollArea(page);
        scroll->setWidget(new QWidget);
        open(page);
        QAccessibleInterface *iface = accessible(scroll);
        QVERIFY(iface);
        const int count = iface->childCount();
        for (const int index : {count, count + 1, count + 5, -1})
            QCOMPARE(iface->child(index), nullptr);
    }

    // The date fields open their calendar by key, and take a typed day; a day that does not
    // exist is refused under the field.
    void dateFieldsByKeyboard_data()
    {
        QTest::addColumn<QKeyCombination>("keys");
        QTest::newRow("Enter on an empty field") << QKeyCombination(Qt::Key_Return);
        QTest::newRow("Space") << QKeyCombination(Qt::Key_Space);
        QTest::newRow("Alt+Down") << QKeyCombination(Qt::AltModifier, Qt::Key_Down);
        QTest::newRow("F4") << QKeyCombination(Qt::Key_F4);
    }
    void dateFieldsByKeyboard()
    {
        QFETCH(QKeyCombination, keys);
        QList<std::optional<QDateTime>> initial;
        auto *dates =
            new DateFilter(std::nullopt, std::nullopt, [&initial](std::optional<QDateTime> d) { initial << d; }, {});
        open(dates);
        QLineEdit *edit = dates->initialField()->lineEdit();
        edit->setFocus();
        QTest::keyClick(edit, keys.key(), keys.keyboardModifiers());
        QWidget *top = m_host->navigator()->topDialog();
        QVERIFY(top && top->findChild<QWidget *>(QStringLiteral("dateDialog")));
        m_host->navigator()->back();
        QTRY_COMPARE(m_host->navigator()->dialogCount(), 0);
        QVERIFY(initial.isEmpty());

        // Typed: the mask shows as it is typed, Enter takes the day.
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("1312"));
        QCOMPARE(edit->text(), QStringLiteral("13/12/"));
        QTest::keyClicks(edit, QStringLiteral("2026"));
        QCOMPARE(edit->text(), QStringLiteral("13/12/2026"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(initial, (QList<std::optional<QDateTime>>{QDate(2026, 12, 13).startOfDay()}));
        QCOMPARE(m_host->navigator()->dialogCount(), 0);

        // A day that does not exist: refused, with its message, and nothing taken.
        dates->setDates(initial.last(), std::nullopt);
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("31022026"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(initial.size(), 1);
        QVERIFY(dates->initialField()->errorText().has_value());
        QVERIFY(!dates->takeTypedDates());
    }

    // Alt+1, Alt+2 and Alt+3 choose the side menu's pages.
    void altDigitsChooseTheMenuPages()
    {
        auto *home = new HomePage;
        open(home);
        for (const int index : {1, 2, 0}) {
            QTest::keyClick(m_host->window(), Qt::Key(Qt::Key_1 + index), Qt::AltModifier);
            QCOMPARE(home->controller()->selectedIndex(), index);
        }
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_Accessibility.moc"
