// Sign-in, automatic sign-in and sign-out through the whole application: MyApp offscreen,
// the real settings file, and the sandbox payment server over verified TLS.
#include "access/Cryptography.h"
#include "access/LocalStorage.h"
#include "app/MainWindow.h"
#include "app/MyApp.h"
#include "navigation/Navigator.h"
#include "navigation/RouteNames.h"
#include "platform/PreferenceStore.h"
#include "platform/QtPreferenceStore.h"
#include "sandbox/SandboxServer.h"
#include "platform/DesktopNotifier.h"
#include "screens/customer/CustomerDisplay.h"
#include "screens/customer/CustomerFeed.h"
#include "screens/home/HomePage.h"
#include "screens/login/AuthCode.h"
#include "screens/login/ToggleSwitch.h"
#include "server/ServerSettings.h"
#include "ui/images/CustomNetworkImage.h"
#include "ui/widgets/AuthTextField.h"
#include "ui/widgets/ButtonWidget.h"
#include "ui/widgets/ShrinkLabel.h"

#include "AwaitTask.h"
#include "DialogProbe.h"
#include "LoopbackProbe.h"
#include "SandboxScript.h"
#include "StreamCapture.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryFile>
#include <QTest>

namespace {
// The tests expect the sandbox server to know both codes. This one signs in as "Padaria Pão
// Dourado", the other as "Mercadinho São João", so a test can tell from the names which code was
// used.
const QString padaria = QStringLiteral("PADARIA123");
const QString mercado = QStringLiteral("MERCADO456");
const QString pointOfSalePath = QStringLiteral("/api/get-point-of-sale");

// Asks Qt for the path it derives from the store's own organization and application constants, so
// no path is written out here and a change of either constant is followed.
QString settingsFile()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QString::fromLatin1(QtPreferenceStore::organization),
                     QString::fromLatin1(QtPreferenceStore::application))
        .fileName();
}

// Tells a missing key (nullopt) from a stored but empty text, which a plain toString() would turn
// into the same empty string.
std::optional<QString> storedValue()
{
    QSettings s(settingsFile(), QSettings::IniFormat);
    const QVariant v = s.value(LocalStorage::accessCodeKey);
    return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
}

// The raw bytes of the file, past any parsing, to look for a code in clear anywhere in it. A file
// that cannot be opened gives an empty array, so its caller checks storedValue() first to know
// that something was written.
QByteArray settingsBytes()
{
    QFile f(settingsFile());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Given nullopt, it empties the whole settings file and not just the access code, so a display
// choice left by an earlier test goes too.
void setStoredValue(const std::optional<QString> &value)
{
    QSettings s(settingsFile(), QSettings::IniFormat);
    if (value)
        s.setValue(LocalStorage::accessCodeKey, *value);
    else
        s.clear();
    // The value has to be on disk before an application is started on the same file.
    s.sync();
}

// A store whose disk refuses changes: memory only, and writes or removals fail on demand.
class RefusingStore final : public PreferenceStore {
public:
    bool refuseWrites = false;
    bool refuseRemovals = false;
    QHash<QString, QString> values;

    QCoro::Task<> open() override { co_return; }
    std::optional<QString> read(const QString &key) const override
    {
        // Checking contains() first keeps a missing key apart from a key that holds an empty
        // string.
        return values.contains(key) ? std::optional<QString>(values.value(key)) : std::nullopt;
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        // The throw happens inside a coroutine, so the exception is kept in the task and comes out
        // where the task is awaited. Key and value are taken by value because the coroutine frame
        // must own them.
        if (refuseWrites)
            throw PreferenceStoreError("disk full");
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override
    {
        // Thrown before the removal, so a refused call leaves the value in place.
        if (refuseRemovals)
            throw PreferenceStoreError("read-only");
        values.remove(key);
        co_return;
    }
};
} // namespace

// The environment, the console capture and the server last for the whole run, while each test
// starts its own application on emptied settings. The slots named init and cleanup are called by
// Qt Test around each test function and each data row, and the two with TestCase in their names
// once at either end.
class TestSignIn : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<sandbox::SandboxServer> m_server;
    std::unique_ptr<MyApp> m_app;
    // Everything the program writes to stderr (the console) while the tests run.
    std::unique_ptr<StreamCapture> m_console;

    // What the root's notice sent to the desktop.
    class RecordingNotifier final : public DesktopNotifier {
    public:
        // Borrowed from the fixture. The notifier belongs to the application, so the list has to
        // live outside it for the test to read what was sent.
        QStringList *sent;
        explicit RecordingNotifier(QStringList *into)
            : sent(into)
        {
        }
        void notify(const QString &title, const QString &body) override
        {
            *sent << title + QStringLiteral(" | ") + body;
        }
    };
    // Shared by the applications of all tests and not emptied by init(), so a test that counts
    // notices clears it first.
    QStringList m_notified;

    // Builds and starts one application against the sandbox server. Without an argument the
    // preference store stays null, and the tests that start it this way read the code back from
    // the settings file; a test that needs a failing disk passes its own store.
    std::unique_ptr<MyApp> startApp(std::unique_ptr<PreferenceStore> store = {})
    {
        PlatformServices services;
        services.preferenceStore = std::move(store);
        services.notifier = std::make_unique<RecordingNotifier>(&m_notified);
        // The server must already be running and ServerSettings already set, since the port and
        // the current settings are both read here.
        auto app =
            std::make_unique<MyApp>(probingPort(m_server->port(), std::move(services)), ServerSettings::current());
        // The first screen is not settled when this returns, so callers wait for the route with
        // QTRY_COMPARE.
        app->start();
        return app;
    }

    Navigator &nav() { return m_app->navigator(); }
    // Looked up again on each call, so the finders below follow the navigator to a new page and do
    // not hold on to a widget of the former one.
    QWidget *page() { return nav().currentPage(); }
    AuthCode *form() { return find<AuthCode>(page(), "authCode"); }
    QLineEdit *codeInput() { return find<QLineEdit>(page(), "authFieldInput"); }
    ToggleSwitch *rememberSwitch() { return find<ToggleSwitch>(page(), "keepConnectedSwitch"); }

    // Types the code on the login screen, sets the switch and presses "Validar código".
    bool signInByHand(const QString &code, bool remember)
    {
        // Returns false when the form is not on screen, so a test stops at its QVERIFY and does
        // not send keys to a null widget. A true result means only that the button was pressed;
        // the answer arrives later.
        if (nav().currentRoute() != RouteNames::login || !codeInput() || !rememberSwitch())
            return false;
        // The keys are added to what the field already holds, so the result is exactly `code` only
        // on an empty form.
        QTest::keyClicks(codeInput(), code);
        // A click toggles the switch, so it is sent only when the present state differs from the
        // wanted one.
        if (rememberSwitch()->isChecked() != remember)
            QTest::mouseClick(rememberSwitch(), Qt::LeftButton);
        QTest::mouseClick(find<ButtonWidget>(page(), "validateButton"), Qt::LeftButton);
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnvironment>();
        // Started before the server and the first application, so that what they print is part of
        // the text searched in cleanupTestCase().
        m_console = std::make_unique<StreamCapture>(stderr);
        QVERIFY(m_console->isCapturing());

        // Set before any application starts, because the tests expect this version in the user's
        // data.
        QApplication::setApplicationVersion(QStringLiteral("3.2.1"));
        setupSingletonClasses();
        m_server = std::make_unique<sandbox::SandboxServer>();
        QVERIFY(m_server->start());
        // The sandbox has a certificate of its own, so it is passed along as an extra one;
        // verification stays on and would otherwise refuse the connection.
        ServerSettings::setCurrent({m_server->address(), {m_server->certificate()}});
        // Pictures take their extra certificates from a separate setting, so the one above does
        // not cover them.
        CustomNetworkImage::setExtraCaCertificates({m_server->certificate()});
    }

    void init()
    {
        // Without this, a code remembered by the previous test would sign the next application in,
        // and the login screen those tests wait for would not come.
        setStoredValue(std::nullopt);
        m_server->clearReceivedRequests();
    }

    // Runs after a failed test as well, so the application is gone before init() empties the
    // settings for the next one.
    void cleanup() { m_app.reset(); }

    // Follows one code through three applications on the same settings file: signed in by hand,
    // signed in by itself and then signed out, and finally back at the login screen.
    void rememberedCodeSignsInAtNextStartUntilSignOut()
    {
        m_app = startApp();
        QTRY_COMPARE(nav().currentRoute(), RouteNames::login);
        QCOMPARE(CustomerFeed::current().scene().phase, CustomerScene::Phase::SignedOut);
        QVERIFY(rememberSwitch()->isChecked()); // on by default
        QVERIFY(signInByHand(QStringLiteral("  ") + padaria + QStringLiteral(" \t"), true));
        // Compared without waiting. The dialog has to be up when the click returns, because once
        // the event loop runs the answer may already have closed it.
        QCOMPARE(topCardName(nav()), QStringLiteral("loadingDialog"));
        QCOMPARE(dialogText(nav(), "loadingText"), QStringLiteral("Conectando..."));
        QVERIFY(nav().isOverlayOpen());

        QTRY_COMPARE(nav().currentRoute(), RouteNames::home);
        QCOMPARE(nav().dialogCount(), 0);
        // A single entry means that home replaced the login route and was not pushed on top of it.
        QCOMPARE(nav().routeStack().size(), 1);
        // Codes are compared with QVERIFY: on failure it prints the expression, where QCOMPARE
        // would print both values and put the code in the test log.
        QVERIFY(m_app->user().accessCode == padaria); // trimmed before it was sent
        QCOMPARE(m_app->user().posName.value_or(QString()), QStringLiteral("Padaria Pão Dourado"));
        QCOMPARE(find<QLabel>(page(), "posNameLabel")->text(), QStringLiteral("Padaria Pão Dourado"));
        QCOMPARE(find<QLabel>(page(), "tradeNameLabel")->text(), QStringLiteral("Pão Dourado"));
        // The customer's side shows the shop, and keeps where it is shown across sign-outs.
        QCOMPARE(CustomerFeed::current().scene().phase, CustomerScene::Phase::Idle);
        QCOMPARE(CustomerFeed::current().scene().tradeName, QStringLiteral("Pão Dourado"));
        // Read back at the very end, in the third application, after a restart and a sign-out.
        m_app->customerDisplay().choose({CustomerDisplayChoice::Mode::Window, {}});
        // A payment found while another window is active reaches the desktop, with the shop's name.
        m_notified.clear();
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        // Activation changes arrive through the event loop, hence the wait. The signal sent next
        // is expected to reach the notifier directly, so its count is compared at once.
        QTRY_VERIFY(!m_app->window()->isActiveWindow());
        Q_EMIT CustomerFeed::current().paymentConfirmed(QStringLiteral("R$ 1,00"), QStringLiteral("Pão Dourado"));
        QCOMPARE(m_notified.size(), 1);
        QVERIFY(m_notified.first().contains(QStringLiteral("Pão Dourado")));
        // Remembered encrypted, and already on disk.
        QVERIFY(storedValue() == Cryptography::encryptAES(padaria));
        QVERIFY(!settingsBytes().contains(padaria.toUtf8()));

        // A new run on the same settings signs in by itself.
        m_app = startApp();
        QTRY_COMPARE(nav().currentRoute(), RouteNames::home);
        QVERIFY(m_app->user().accessCode == padaria);
        QCOMPARE(m_app->user().tradeName.value_or(QString()), QStringLiteral("Pão Dourado"));
        QCOMPARE(m_app->user().appVersion.value_or(QString()), QStringLiteral("3.2.1"));

        // "Sair": the waiting dialog, then the login screen; the code is forgotten.
        QStringList shown;
        // The waiting dialog may come and go between two polls of QTRY_COMPARE, so its text is
        // recorded on each change. The exact comparison with a list of one entry also fails if it
        // is announced twice.
        connect(&nav(), &Navigator::dialogsChanged, this, [this, &shown] {
            if (topCardName(nav()) == QLatin1String("loadingDialog"))
                shown << dialogText(nav(), "loadingText");
        });
        QTest::mouseClick(find<QWidget>(page(), "menuLogout"), Qt::LeftButton);
        QTRY_COMPARE(nav().currentRoute(), RouteNames::login);
        QCOMPARE(CustomerFeed::current().scene().phase, CustomerScene::Phase::SignedOut);
        QCOMPARE(shown, QStringList{QStringLiteral("Saindo...")});
        QCOMPARE(nav().dialogCount(), 0);
        QVERIFY(!m_app->user().isSignedIn());
        QVERIFY(!m_app->user().posName);
        // Signing out drops the shop's data but keeps the version, which describes the program and
        // not the account.
        QCOMPARE(m_app->user().appVersion.value_or(QString()), QStringLiteral("3.2.1"));
        // The key itself has to be gone; an empty value left behind would not equal nullopt.
        QCOMPARE(storedValue(), std::nullopt);
        // A fresh, empty form with the switch on again.
        QVERIFY(codeInput()->text().isEmpty());
        QVERIFY(rememberSwitch()->isChecked());

        m_app = startApp();
        QTRY_COMPARE(nav().currentRoute(), RouteNames::login);
        QVERIFY(!m_app->user().isSignedIn());
        // The choice made in the first application is back although nobody is signed in, so
        // signing out has to remove the access code alone and leave the other settings.
        QTRY_COMPARE(m_app->customerDisplay().choice().mode, CustomerDisplayChoice::Mode::Window);
        QVERIFY(m_app->customerDisplay().screenWindow());
    }

    // Two codes are in play: mercado is remembered, and padaria signs in with the switch off. The
    // store must hold mercado throughout, and the next start must use it.
    void signInWithoutRememberingKeepsTheEarlierCode()
    {
        setStoredValue(Cryptography::encryptAES(mercado));
        // The remembered code is refused once at start: the login screen, code kept.
        m_server->scriptNext(pointOfSalePath, answer(503, R"({"message":"Manutenção"})"));
        // The refusal is queued before the start because the application sends the remembered code
        // by itself. It serves one request, so the sign-in by hand below gets the server's own
        // answer.
        m_app = startApp();
        QTRY_COMPARE(nav().currentRoute(), RouteNames::login);
        QVERIFY(storedValue() == Cryptography::encryptAES(mercado));
        QVERIFY(codeInput()->text().isEmpty()); // never filled in from the store

        QVERIFY(signInByHand(padaria, false));
        QTRY_COMPARE(nav().currentRoute(), RouteNames::home);
        QVERIFY(m_app->user().accessCode == padaria);
        // With the switch off, signing in neither overwrites the remembered code nor removes it.
        QVERIFY(storedValue() == Cryptography::encryptAES(mercado));

        // The new application is built and started before the assignment destroys the old one, so
        // for a moment both exist on the same settings file.
        m_app = startApp();
        QTRY_COMPARE(nav().currentRoute(), RouteNames::home);
        QVERIFY(m_app->user().accessCode == mercado);
        QCOMPARE(m_app->user().tradeName.value_or(QString()), QStringLiteral("Mercadinho São João"));
    }

    // In rows where `scripted` is false the sandbox answers by its own rules, and `status` and
    // `body` are mere fillers.
    void refusedSignInShowsWhyAndKeepsTheForm_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("scripted");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // Shown when the answer carries no message the operator could read.
        const QString generic = QStringLiteral("Algo deu errado, tente novamente mais tarde!");
        QTest::newRow("unknown code") << QStringLiteral("NOPE-1") << false << 0 << QByteArray()
                                      << QStringLiteral("Código de acesso inválido.");
        // The three spaces are trimmed to nothing, yet the request still goes out, and the text
        // shown is the server's reply to an empty code.
        QTest::newRow("only spaces: sent as an empty code")
            << QStringLiteral("   ") << false << 0 << QByteArray()
            << QStringLiteral("Informe o código de acesso (parâmetro access_code).");
        // A message makes the answer a refusal even with status 200 and a point-of-sale name
        // beside it.
        QTest::newRow("200 with a message")
            << padaria << true << 200
            << QByteArray(R"({"message":"Ponto de venda bloqueado.","point_of_sales_name":"X"})")
            << QStringLiteral("Ponto de venda bloqueado.");
        QTest::newRow("200 with a list") << padaria << true << 200 << QByteArray("[1,2]") << generic;
        QTest::newRow("200 with a text") << padaria << true << 200 << QByteArray(R"("ok")") << generic;
        QTest::newRow("200 with no body") << padaria << true << 200 << QByteArray() << generic;
        // The name is a number where a text is expected, so the whole answer is refused and no
        // nameless shop is signed in.
        QTest::newRow("200 with a name of the wrong type")
            << padaria << true << 200 << QByteArray(R"({"point_of_sales_name":7})") << generic;
        QTest::newRow("server error without a message") << padaria << true << 500 << QByteArray("{}") << generic;
    }

    void refusedSignInShowsWhyAndKeepsTheForm()
    {
        QFETCH(QString, code);
        QFETCH(bool, scripted);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);

        m_app = startApp();
        QTRY_COMPARE(nav().currentRoute(), RouteNames::login);
        if (scripted)
            m_server->scriptNext(pointOfSalePath, answer(status, body));
        // The switch is on by default, so `false` flips it. That lets the last check tell a kept
        // form from a fresh one, whose switch would be on again.
        QVERIFY(signInByHand(code, false));
        QTRY_COMPARE(topCardName(nav()), QStringLiteral("alertDialog"));
        QCOMPARE(nav().dialogCount(), 1); // the waiting dialog is gone
        QVERIFY(!nav().isOverlayOpen());
        QCOMPARE(dialogText(nav(), "alertTitle"), QStringLiteral("Erro ao validar código!"));
        QCOMPARE(dialogText(nav(), "alertSubtitle"), message);
        QVERIFY(!m_app->user().isSignedIn());
        QCOMPARE(storedValue(), std::nullopt);

        QVERIFY(pressOk(nav()));
        QTRY_COMPARE(nav().dialogCount(), 0);
        // "Ok" and the extra step back leave the only route in place, with the form as it was.
        QCOMPARE(nav().routeStack(), QStringList{RouteNames::login});
        // The text is compared as typed, spaces included: trimming applies to what is sent and not
        // to the field.
        QVERIFY(codeInput()->text() == code);
        QVERIFY(!rememberSwitch()->isChecked());
    }

    void unreachableServerIsReported()
    {
        m_app = startApp();
        QTRY_COMPARE(nav().currentRoute(), RouteNames::login);
        // The server goes away: its port is closed.
        const ServerSettings live = ServerSettings::current();
        quint16 closedPort = 0;
        {
            // Port 0 lets the system choose a free port. When the probe goes out of scope nothing
            // listens there any more, so a connection to it is refused.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            closedPort = probe.serverPort();
        }
        // The application is already running, so the test holds only if the next request picks up
        // the new address. The certificates stay as they were.
        ServerSettings::setCurrent({QStringLiteral("127.0.0.1:%1").arg(closedPort), live.extraCaCertificates});
        QVERIFY(signInByHand(padaria, true));
        QTRY_COMPARE(topCardName(nav()), QStringLiteral("alertDialog"));
        // The settings are shared by the whole process, so the live address is put back for later
        // tests, once the alert shows that the request has failed.
        ServerSettings::setCurrent(live);
        QCOMPARE(dialogText(nav(), "alertTitle"), QStringLiteral("Erro ao validar código!"));
        QCOMPARE(dialogText(nav(), "alertSubtitle"), QStringLiteral("Algo deu errado, tente novamente mais tarde!"));
        QCOMPARE(nav().currentRoute(), RouteNames::login);
        // The switch was on, but a code is stored only after the server has accepted it.
        QCOMPARE(storedValue(), std::nullopt);
    }

    void refusedSignInByKeyboardLeavesTheFocusInTheField()
    {
        m_app = startApp();
        QTRY_COMPARE(nav().currentRoute(), RouteNames::login);
        QWidget *window = m_app->window();
        codeInput()->setFocus(Qt::TabFocusReason);
        // Keys go to whichever widget has the focus, not to the field by name, so a focus left in
        // the wrong place makes the test fail.
        QTest::keyClicks(window->focusWidget(), QStringLiteral("NOPE-3"));
        QTest::keyClick(window->focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(topCardName(nav()), QStringLiteral("alertDialog"));
        // The alert opens with "Ok" focused: Enter closes it.
        QCOMPARE(window->focusWidget(), find<QWidget>(nav().topDialog(), "alertOkButton"));
        QTest::keyClick(window->focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(nav().dialogCount(), 0);
        // Back in the field, ready for another try.
        QCOMPARE(window->focusWidget(), codeInput());
        // One Backspace turns "NOPE-3" into "NOPE-", which shows that the cursor is at the end and
        // nothing is selected; a selected text would vanish whole.
        QTest::keyClick(window->focusWidget(), Qt::Key_Backspace);
        QCOMPARE(codeInput()->text(), QStringLiteral("NOPE-"));
    }

    void enterInTheFieldSignsIn()
    {
        m_app = startApp();
        QTRY_COMPARE(nav().currentRoute(), RouteNames::login);
        QTest::keyClicks(codeInput(), mercado);
        // Return is the only trigger here: signInByHand() is not used because it presses the
        // button.
        QTest::keyClick(codeInput(), Qt::Key_Return);
        QTRY_COMPARE(nav().currentRoute(), RouteNames::home);
        QVERIFY(m_app->user().accessCode == mercado);
    }

    void codeThatCannotBeRememberedStillSignsIn()
    {
        // A real settings file that cannot be written: its folder would have to be made where
        // a plain file already is.
        const QString blocker = m_env->path() + QStringLiteral("/not-a-folder");
        {
            // Opening for writing creates the file, and the end of the scope closes it before a
            // store is given a path beneath it.
            QFile file(blocker);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        m_app = startApp(std::make_unique<QtPreferenceStore>(blocker + QStringLiteral("/settings.ini")));
        QTRY_COMPARE(nav().currentRoute(), RouteNames::login);
        QVERIFY(signInByHand(padaria, true));
        // Signed in and on the home screen, and told that the code is not remembered.
        QTRY_COMPARE(topCardName(nav()), QStringLiteral("alertDialog"));
        // Failing to store the code must not undo the sign-in: the alert lies over the home
        // screen, not the login screen.
        QCOMPARE(nav().currentRoute(), RouteNames::home);
        QCOMPARE(nav().dialogCount(), 1);
        QVERIFY(!nav().isOverlayOpen());
        QVERIFY(m_app->user().accessCode == padaria);
        QCOMPARE(m_app->user().posName.value_or(QString()), QStringLiteral("Padaria Pão Dourado"));
        QCOMPARE(dialogText(nav(), "alertTitle"), QStringLiteral("Código não lembrado!"));
        QCOMPARE(dialogText(nav(), "alertSubtitle"),
                 QStringLiteral("Não foi possível guardar o código de acesso neste computador. "
                                "Na próxima vez, será preciso informá-lo de novo."));
        QVERIFY(pressOk(nav()));
        QTRY_COMPARE(nav().dialogCount(), 0);
        // "Ok" closes the alert alone and leaves the home route in place.
        QCOMPARE(nav().routeStack(), QStringList{RouteNames::home});
        QVERIFY(!QFileInfo::exists(blocker + QStringLiteral("/settings.ini")));
    }

    void signOutThatCannotForgetTheCodeSaysSo()
    {
        auto store = std::make_unique<RefusingStore>();
        // Set while the test still holds the store as its concrete type; the move below hands it
        // to the application and leaves this pointer null.
        store->refuseRemovals = true;
        m_app = startApp(std::move(store));
        QTRY_COMPARE(nav().currentRoute(), RouteNames::login);
        // Writes are still accepted, so a code really is remembered and the sign-out has something
        // to remove.
        QVERIFY(signInByHand(padaria, true));
        QTRY_COMPARE(nav().currentRoute(), RouteNames::home);
        QTest::mouseClick(find<QWidget>(page(), "menuLogout"), Qt::LeftButton);
        QTRY_COMPARE(topCardName(nav()), QStringLiteral("alertDialog"));
        // Signed out all the same, on the login screen, with no waiting dialog left up.
        QCOMPARE(nav().currentRoute(), RouteNames::login);
        QCOMPARE(nav().dialogCount(), 1);
        QVERIFY(!nav().isOverlayOpen());
        QVERIFY(!m_app->user().isSignedIn());
        QCOMPARE(dialogText(nav(), "alertTitle"), QStringLiteral("Erro ao sair!"));
        QCOMPARE(dialogText(nav(), "alertSubtitle"),
                 QStringLiteral("Não foi possível apagar o código de acesso lembrado."));
    }

    void automaticSignInRefusals_data()
    {
        QTest::addColumn<QString>("stored");
        // An empty body means that nothing is scripted and the sandbox answers by itself, if a
        // request reaches it.
        QTest::addColumn<QByteArray>("scriptedBody");
        QTest::newRow("200 with a message")
            << Cryptography::encryptAES(padaria) << QByteArray(R"({"message":"Ponto de venda bloqueado."})");
        QTest::newRow("200 that is not an object") << Cryptography::encryptAES(padaria) << QByteArray("[]");
        // Decrypts properly, so it is the server that turns it down.
        QTest::newRow("unknown code") << Cryptography::encryptAES(QStringLiteral("NOPE-2")) << QByteArray();
        QTest::newRow("not base64") << QStringLiteral("***") << QByteArray();
        // Encrypted under a different key with the usual initialization vector, so the text is
        // well-formed base64 but does not decrypt to properly padded data.
        QTest::newRow("bad padding") << Cryptography(QByteArray(32, 'k'), Cryptography::iv()).encrypt(padaria)
                                     << QByteArray();
        QTest::newRow("empty") << QString() << QByteArray();
    }

    void automaticSignInRefusals()
    {
        QFETCH(QString, stored);
        QFETCH(QByteArray, scriptedBody);
        // Stored, and any answer queued, before the start, because the automatic sign-in begins
        // without any input from the test.
        setStoredValue(stored);
        if (!scriptedBody.isEmpty())
            m_server->scriptNext(pointOfSalePath, answer(200, scriptedBody));
        m_app = startApp();
        QTRY_COMPARE(nav().currentRoute(), RouteNames::login);
        // Unlike a refusal after typing a code, a failed automatic sign-in opens no alert: the
        // operator just finds the login screen.
        QCOMPARE(nav().dialogCount(), 0);
        QVERIFY(!m_app->user().isSignedIn());
        // A refusal leaves the remembered value where it was.
        QVERIFY(storedValue() == stored);
    }

    void cleanupTestCase()
    {
        // The application goes before the server it talks to, and both before the capture ends, so
        // that what they print while shutting down is searched too.
        m_app.reset();
        m_server.reset();
        const QByteArray console = m_console->finish();
        // Hand the console back to the test's own output.
        std::fwrite(console.constData(), 1, std::size_t(console.size()), stderr);

        // Checked after the console text has been handed back, so a failure here does not hide the
        // output. The codes are searched as UTF-8 bytes, and the failure text does not repeat
        // them.
        for (const QString &code : {padaria, mercado})
            QVERIFY2(!console.contains(code.toUtf8()), "an access code reached the console");
    }
};

// Provides main() with a QApplication, which the widgets need. The .moc file is included
// afterwards because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSignIn)
#include "tst_SignIn.moc"
