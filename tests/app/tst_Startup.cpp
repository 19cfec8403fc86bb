/*
 * Runs the whole application root, a MyApp, in one process and checks where its start-up flow
 * lands and what it leaves behind. Connectivity is played by a local port: a QTcpServer listening
 * on the port the probe tries means a connection, a port nobody listens on means none. The flow
 * starts on the splash page and goes on from the event loop, so tests call start() and then wait
 * for the route with QTRY_ macros. ServerSettings::current() and Navigator::global() are shared by
 * the whole process, so the tests that touch them also check what a root's construction or
 * destruction does to them.
 */
#include "app/MainWindow.h"
#include "app/MyApp.h"
#include "navigation/Navigator.h"
#include "navigation/RouteNames.h"
#include "platform/ModuleSoundPlayer.h"
#include "platform/QtPreferenceStore.h"
#include "server/ServerSettings.h"
#include "server/UserApi.h"
#include "ui/window/WindowsBar.h"

#include "LoopbackProbe.h"
#include "StreamCapture.h"
#include "TestEnvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryFile>
#include <QDir>
#include <QFile>
#include <QCoroSignal>
#include <QTest>
#include <QCoroTask>

namespace {
// A free loopback port: listen on an ephemeral one, then let it go.
quint16 freePort()
{
    // Port 0 lets the system choose the number. The socket closes when s goes out of scope, so the
    // number returned has no listener: callers use it as an address that refuses connections, or
    // listen on it themselves later.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// A probe that answers only when the test says so, to hold the flow at its first step.
class GatedProbe final : public QObject, public ConnectivityProbe {
    Q_OBJECT
public:
    // Suspends until answered is emitted and returns the signal's argument, so answered(true)
    // makes the probe report a connection. As long as nothing is emitted, whoever awaits this
    // stays where it is.
    QCoro::Task<bool> hasConnection() override { co_return co_await qCoro(this, &GatedProbe::answered); }
Q_SIGNALS:
    void answered(bool connected);
};

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnvironment> m_env;

private Q_SLOTS:
    void initTestCase()
    {
        // Built once and kept in a member, because later tests still ask it for paths. The version
        // set next is the 9.8.7 that the tests expect to find in the user's appVersion once the
        // flow has seen a connection.
        m_env = std::make_unique<TestEnvironment>();
        QApplication::setApplicationVersion(QStringLiteral("9.8.7"));
        setupSingletonClasses();
    }

    void noConnectionThenReloadWithNetworkBack()
    {
        // Nothing listens on this port yet, so the first run of the flow fails its probe. The
        // number is kept because the test opens the same port later to bring the network back.
        const quint16 port = freePort();
        MyApp app(probingPort(port));
        app.start();
        QTRY_COMPARE(app.navigator().currentRoute(), RouteNames::noInternet);
        QVERIFY(!app.user().appVersion.has_value()); // the version is recorded only with a connection
        QCOMPARE(app.window()->findChild<QLabel *>(QStringLiteral("noInternetMessage"))->text(),
                 QStringLiteral("Sem conexão com internet!"));

        // Listening on the port that was refused a moment ago turns the app's own probe from
        // failure to success, without building a new app.
        QTcpServer network;
        QVERIFY(network.listen(QHostAddress::LocalHost, port));
        auto *reload = app.navigator().currentPage()->findChild<QAbstractButton *>(QStringLiteral("reloadButton"));
        QVERIFY(reload);
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_COMPARE(app.navigator().currentRoute(), RouteNames::login);
        // A stack of one shows that login replaced the no-internet page instead of being pushed
        // over it, so there is nothing to go back to.
        QCOMPARE(app.navigator().routeStack().size(), 1);
        QCOMPARE(app.user().appVersion.value_or(QString()), QStringLiteral("9.8.7"));
        QVERIFY(!app.user().accessCode.has_value());
    }

    void connectedWithNothingRememberedGoesToLogin()
    {
        QTcpServer network;
        QVERIFY(network.listen(QHostAddress::LocalHost, 0));
        MyApp app(probingPort(network.serverPort()));
        app.start();
        // Compared without waiting: start() must have put up the splash by the time it returns.
        // The move to login needs the event loop, hence the QTRY_ form below.
        QCOMPARE(app.navigator().currentRoute(), RouteNames::splash);
        QVERIFY(app.navigator().currentPage()->findChild<QWidget *>(QStringLiteral("splashDots")));
        QTRY_COMPARE(app.navigator().currentRoute(), RouteNames::login);
        QCOMPARE(app.user().appVersion.value_or(QString()), QStringLiteral("9.8.7"));
    }

    // The notice's services are there from the start, and neither the sound module nor Qt
    // Multimedia is loaded by it: the first sound loads them.
    void theSoundCodeStaysOutOfTheStart()
    {
        QTcpServer network;
        QVERIFY(network.listen(QHostAddress::LocalHost, 0));
        MyApp app(probingPort(network.serverPort()));
        app.start();
        QTRY_COMPARE(app.navigator().currentRoute(), RouteNames::login);
        QVERIFY(app.services().notifier);
        // The cast tells the two kinds of build apart. A null result means the player is of
        // another type and has no module whose loading could be checked, so the test is skipped
        // rather than failed.
        const auto *sound = dynamic_cast<ModuleSoundPlayer *>(app.services().sound.get());
        if (!sound)
            QSKIP("this build links its sound code in");
        QVERIFY(!sound->isModuleLoaded());
        // On Linux this file lists everything mapped into the process, so it would show Qt
        // Multimedia whichever way it had been loaded, which the player's own flag above can't
        // tell.
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY(!maps.readAll().contains("libQt6Multimedia"));
    }

    void unknownRouteRunsTheFlowAgain()
    {
        QTcpServer network;
        QVERIFY(network.listen(QHostAddress::LocalHost, 0));
        MyApp app(probingPort(network.serverPort()));
        app.start();
        QTRY_COMPARE(app.navigator().currentRoute(), RouteNames::login);
        // The name is in no route table, so the navigator falls back to the splash at once. Its
        // flow then runs a second time and ends on login like the first.
        app.navigator().offAllNamed(QStringLiteral("/nowhere"));
        QCOMPARE(app.navigator().currentRoute(), RouteNames::splash);
        QTRY_COMPARE(app.navigator().currentRoute(), RouteNames::login);
    }

    void flowOfALeftSplashDoesNotNavigate()
    {
        PlatformServices services;
        auto probe = std::make_unique<GatedProbe>();
        // Ownership of the probe moves into services and from there to the app. This plain pointer
        // is kept so the test can emit the signal, and is good only while the app lives.
        GatedProbe *gate = probe.get();
        services.connectivityProbe = std::move(probe);
        MyApp app(std::move(services));
        app.start();
        // The flow is now suspended inside the probe, which is what lets the test navigate away in
        // the middle of it.
        QCOMPARE(app.navigator().currentRoute(), RouteNames::splash);
        // Something else takes the operator elsewhere while the probe is still out.
        app.navigator().offAllNamed(RouteNames::noInternet);
        // Resumes the waiting flow with a positive answer, and the processEvents() call lets
        // queued work run. If the flow still acted for the splash it left, the route would change
        // to login and the version would be recorded; the two checks below rule out both.
        Q_EMIT gate->answered(true);
        QCoreApplication::processEvents();
        QCOMPARE(app.navigator().currentRoute(), RouteNames::noInternet);
        QVERIFY(!app.user().appVersion.has_value());
    }

    void versionIsReadWhenTheStoreCannotBe()
    {
        // A settings store that cannot be read: a folder stands where its file would be.
        const QString path = m_env->path() + QStringLiteral("/unreadable.ini");
        QVERIFY(QDir().mkpath(path));
        QTcpServer network;
        QVERIFY(network.listen(QHostAddress::LocalHost, 0));
        // The store is replaced before the services are moved into the app, so the first read of
        // the preferences already meets the folder.
        PlatformServices services = probingPort(network.serverPort());
        services.preferenceStore = std::make_unique<QtPreferenceStore>(path);
        MyApp app(std::move(services));
        app.start();
        QTRY_COMPARE(app.navigator().currentRoute(), RouteNames::login);
        // An unreadable store counts as nothing remembered: the flow carries on to login with
        // nobody signed in, and the version is still recorded.
        QVERIFY(!app.user().isSignedIn());
        QCOMPARE(app.user().appVersion.value_or(QString()), QStringLiteral("9.8.7"));
    }

    void localServerThatCannotStartIsNamed()
    {
        QVERIFY(ServerSettings::current().address.isEmpty()); // the default build runs its own
        // The port the embedded payment server is to listen on is taken.
        QTcpServer squatter;
        // The listener stays open to the end of the test, so the port is still taken when the
        // reload button is clicked.
        QVERIFY(squatter.listen(QHostAddress::LocalHost, 0));
        PlatformServices services;
        services.localServerPort = squatter.serverPort();

        // Capturing has to begin before the app is built, because the failure is printed during
        // construction. finish() is called before the checks so that the text is complete when
        // they read it.
        StreamCapture console(stderr);
        QVERIFY(console.isCapturing());
        std::unique_ptr<MyApp> app = std::make_unique<MyApp>(std::move(services));
        const QString printed = QString::fromLocal8Bit(console.finish());

        // The console says which facility failed and why.
        QVERIFY2(printed.contains(QStringLiteral("\"embedded payment server\"")), qPrintable(printed));
        QVERIFY2(printed.contains(QStringLiteral("could not listen on 127.0.0.1:%1").arg(squatter.serverPort())),
                 qPrintable(printed));
        // A server that failed to start leaves no address behind: the setting is as empty as it
        // was at the top of the test.
        QVERIFY(ServerSettings::current().address.isEmpty());

        // The operator is told what is wrong, not that the network is down.
        app->start();
        QTRY_COMPARE(app->navigator().currentRoute(), RouteNames::noInternet);
        auto *message = app->window()->findChild<QLabel *>(QStringLiteral("noInternetMessage"));
        QCOMPARE(message->text(), QStringLiteral("Não foi possível iniciar o servidor de pagamentos local!"));
        // "Recarregar" runs the flow again, which ends on the same message.
        QTest::mouseClick(app->window()->findChild<QAbstractButton *>(QStringLiteral("reloadButton")), Qt::LeftButton);
        // Route and text are the same before and after the reload, so a label at a different
        // address is the sign that the page was built again. The null check covers the time when
        // the splash is up and no such label exists.
        QTRY_VERIFY(app->window()->findChild<QLabel *>(QStringLiteral("noInternetMessage")) &&
                    app->window()->findChild<QLabel *>(QStringLiteral("noInternetMessage")) != message);
        QCOMPARE(app->navigator().currentRoute(), RouteNames::noInternet);
        QCOMPARE(app->window()->findChild<QLabel *>(QStringLiteral("noInternetMessage"))->text(),
                 QStringLiteral("Não foi possível iniciar o servidor de pagamentos local!"));
    }

    void windowIsFramelessNormalAndAtLeastMinimum()
    {
        // No listener is needed, since these checks concern the window and not the page the flow
        // ends on.
        MyApp app(probingPort(freePort()));
        // Maximised on purpose before start(), so the check below proves that start() brings the
        // window back to its normal state.
        app.window()->setWindowState(Qt::WindowMaximized);
        app.start();
        QTRY_VERIFY(app.window()->isVisible());
        QVERIFY(!app.window()->isMaximized());
        QVERIFY(app.window()->windowFlags() & Qt::FramelessWindowHint);
        // Asks for less than the minimum: 400x300 must be held to at least 800x600. The later
        // 1280x800 lies above it and must be taken exactly.
        app.window()->resize(400, 300);
        QVERIFY(app.window()->width() >= 800);
        QVERIFY(app.window()->height() >= 600);
        app.window()->resize(1280, 800);
        QCOMPARE(app.window()->size(), QSize(1280, 800));
    }

    void titleBarButtonsFollowTheWindow()
    {
        MyApp app(probingPort(freePort()));
        app.start();
        QTRY_VERIFY(app.window()->isVisible());
        QWidget *page = app.navigator().currentPage();
        auto *maximize = page->findChild<CaptionButton *>(QStringLiteral("windowsBarMaximize"));
        auto *minimize = page->findChild<CaptionButton *>(QStringLiteral("windowsBarMinimize"));
        auto *bar = page->findChild<WindowsBar *>(QStringLiteral("windowsBar"));
        QVERIFY(maximize && minimize && bar);

        QTest::mouseClick(maximize, Qt::LeftButton);
        QTRY_VERIFY(app.window()->isMaximized());
        // The glyph shows what the next press will do, so a maximised window carries Restore and a
        // normal one Maximize.
        QCOMPARE(maximize->glyph(), CaptionButton::Glyph::Restore);
        QTest::mouseClick(maximize, Qt::LeftButton);
        QTRY_VERIFY(!app.window()->isMaximized());
        QCOMPARE(maximize->glyph(), CaptionButton::Glyph::Maximize);

        // A double click on the title area, and a change made outside the bar, are followed too.
        QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(60, 20));
        QTRY_VERIFY(app.window()->isMaximized());
        QCOMPARE(maximize->glyph(), CaptionButton::Glyph::Restore);
        // Goes round the bar altogether, so the glyph can only be right if the bar follows the
        // window's state and not just its own clicks.
        app.window()->showNormal();
        QTRY_COMPARE(maximize->glyph(), CaptionButton::Glyph::Maximize);

        QTest::mouseClick(minimize, Qt::LeftButton);
        QTRY_VERIFY(app.window()->isMinimized());
        // click() triggers the button directly, so no mouse event has to reach a window that is
        // minimised.
        minimize->click(); // pressed again while minimised: restores
        QTRY_VERIFY(!app.window()->isMinimized());

        QTest::mouseClick(page->findChild<CaptionButton *>(QStringLiteral("windowsBarClose")), Qt::LeftButton);
        QTRY_VERIFY(!app.window()->isVisible());
    }

    void embeddedSandboxIsTheDefaultServer()
    {
        QVERIFY(ServerSettings::current().address.isEmpty()); // the default build names no server
        {
            // The inner block ends the app's life before the last check, which looks at the
            // settings its destructor leaves.
            MyApp app; // nothing injected: real probe, real embedded sandbox
            // Read before start(): the constructor alone has to bring the sandbox up and publish
            // its address, together with the one extra CA certificate the client needs to verify
            // it.
            const ServerSettings server = ServerSettings::current();
            QVERIFY(server.address.startsWith(QStringLiteral("127.0.0.1:")));
            QCOMPARE(server.extraCaCertificates.size(), 1);
            app.start();
            QTRY_COMPARE(app.navigator().currentRoute(), RouteNames::login);

            // The client reaches it over verified TLS.
            const ResultMap answer =
                QCoro::waitFor(implementAuthToLogin({{QStringLiteral("access_code"), QStringLiteral("PADARIA123")}}));
            // waitFor() runs a nested event loop until the login task ends, so the app's own
            // events keep being handled while the test waits.
            QVERIFY(answer.success());
        }
        // The next root is not pointed at the stopped sandbox.
        QVERIFY(ServerSettings::current().address.isEmpty());
    }

    void serverSettingsSetBeforeTheRootLeaveTheSandboxOn()
    {
        // Left by earlier code, a test's own server that is gone now: a closed port.
        const ServerSettings earlier{QStringLiteral("127.0.0.1:%1").arg(freePort()), {}};
        ServerSettings::setCurrent(earlier);
        // The settings outlive the test, so they go back to the build's values even when a failed
        // check returns early. Declared outside the inner block, the guard runs after the final
        // comparison.
        const auto restore = qScopeGuard([] { ServerSettings::setCurrent(ServerSettings::fromBuild()); });
        {
            MyApp app(probingPort(freePort()));
            const ServerSettings server = ServerSettings::current();
            QVERIFY(server.address.startsWith(QStringLiteral("127.0.0.1:")));
            QVERIFY(server.address != earlier.address);
            QCOMPARE(server.extraCaCertificates.size(), 1);
            const ResultMap answer =
                QCoro::waitFor(implementAuthToLogin({{QStringLiteral("access_code"), QStringLiteral("PADARIA123")}}));
            QVERIFY(answer.success());
        }
        // The settings from before the root are in force again.
        QCOMPARE(ServerSettings::current().address, earlier.address);
    }

    void aScreenActsOnTheNavigatorThatShowsIt()
    {
        QTcpServer network;
        QVERIFY(network.listen(QHostAddress::LocalHost, 0));
        MyApp app(probingPort(network.serverPort()));
        app.start();
        QTRY_COMPARE(app.navigator().currentRoute(), RouteNames::login);
        // Pushed on top of login, which gives the back button a page to return to.
        app.navigator().toNamed(RouteNames::qrScan);
        // A navigator made later is the global one now.
        User otherUser;
        QWidget otherHost;
        Navigator other(&otherHost, &otherUser);
        // The routes have empty builders, as only the names on the stack matter here. Two entries
        // are needed: if the button acted on the global navigator, "/further" would be popped and
        // the last comparison would fail.
        other.setRoutes({{QStringLiteral("/elsewhere"), {}, {}, {}}, {QStringLiteral("/further"), {}, {}, {}}});
        other.offAllNamed(QStringLiteral("/elsewhere"));
        other.toNamed(QStringLiteral("/further"));
        QCOMPARE(Navigator::global(), &other);

        // The scan screen's "Voltar" goes back on the window that shows it.
        auto *back = app.navigator().currentPage()->findChild<QAbstractButton *>(QStringLiteral("backButton"));
        QVERIFY(back);
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_COMPARE(app.navigator().currentRoute(), RouteNames::login);
        QCOMPARE(other.routeStack(), (QStringList{QStringLiteral("/elsewhere"), QStringLiteral("/further")}));
    }

    void builtInTextsArePortuguese()
    {
        // Building the root is enough to set the language; start() is not called. The widgets
        // below are created afterwards because they take the default locale and translations at
        // construction.
        MyApp app(probingPort(freePort()));
        QCOMPARE(QLocale().name(), QStringLiteral("pt_BR"));
        QCalendarWidget calendar;
        QCOMPARE(calendar.locale().standaloneMonthName(12), QStringLiteral("dezembro"));
        // The button's text comes from Qt's translations and not from locale data, so it checks
        // something the month name does not.
        QDialogButtonBox box(QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_Startup.moc"
