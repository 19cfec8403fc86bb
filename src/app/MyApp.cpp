/*
 * Builds the running application and takes it down in a fixed order. The constructor settles the
 * payment server, fills in the platform services the caller left out, and only then makes the
 * navigator and the customer display, which are given pointers to the window and to what was made
 * before them. start() opens the splash route and shows the window once it is ready. After that
 * each route change goes through followRoute() to the CustomerFeed, and a payment confirmed on
 * that feed reaches the arrival notice.
 */
#include "app/MyApp.h"

#include "ui/paint/BundledImage.h"

#include "access/SignInPreparation.h"
#include "app/EmbeddedSandbox.h"
#include "app/GetPagesRoute.h"
#include "app/Localization.h"
#include "app/MainWindow.h"
#include "base/AppContext.h"
#include "navigation/Navigator.h"
#include "navigation/RouteNames.h"
#include "payments/FilterController.h"
#include "platform/ClipboardShareService.h"
#include "platform/DbusDesktopNotifier.h"
#if TARVO_MODULES
#include "platform/ModuleCameraView.h"
#include "platform/ModulePrintService.h"
#include "platform/ModuleSoundPlayer.h"
#else
#include "camera/QtCameraView.h"
#include "print/QtPrintService.h"
#include "sound/QtSoundPlayer.h"
#endif
#include "platform/QtPreferenceStore.h"
#include "platform/QtWindowControl.h"
#include "platform/ServiceRegistry.h"
#include "platform/TcpConnectivityProbe.h"
#include "screens/customer/CustomerDisplay.h"
#include "screens/customer/CustomerFeed.h"
#include "screens/customer/PaymentArrivalNotice.h"
#include "server/ServerCall.h"
#include "server/ServerSettings.h"
#include "ui/paint/BundledImage.h"
#include "ui/accessible/Accessible.h"
#include "ui/dialogs/FlowGuard.h"
#include "ui/widgets/NoticeBanner.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/MyThemes.h"
#include "ui/theme/Swatch.h"

#include <BuildSettings.h>

#include <QApplication>
#include <QStyle>

// Registers the function that makes the FilterController; no controller is made by this call
// itself.
void setupSingletonClasses()
{
    singleton().registerLazySingleton<FilterController>([] { return std::make_unique<FilterController>(); });
}

// Starts from the style's standard palette, so roles not named here keep the style's colours, and
// lays the theme's over it. The accents are shades of one swatch generated from the primary
// colour.
QPalette MyApp::applicationPalette()
{
    const auto &theme = MyThemes::of();
    const auto swatch = Swatch::generate(theme.primaryColor());
    QPalette pal = QApplication::style() ? QApplication::style()->standardPalette() : QPalette();
    pal.setColor(QPalette::Window, theme.primaryBackground());
    pal.setColor(QPalette::WindowText, theme.primaryText());
    pal.setColor(QPalette::Text, theme.primaryText());
    pal.setColor(QPalette::ButtonText, theme.primaryText());
    pal.setColor(QPalette::Highlight, swatch.value(500));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::Link, swatch.value(500));
    pal.setColor(QPalette::LinkVisited, swatch.value(700));
    // Must come after the general Highlight above: setColor() without a group writes all groups
    // and would undo this lighter shade for inactive windows.
    pal.setColor(QPalette::Inactive, QPalette::Highlight, swatch.value(400));
    pal.setColor(QPalette::Midlight, swatch.value(100));
    pal.setColor(QPalette::AlternateBase, swatch.value(50));
    return pal;
}

MyApp::MyApp(PlatformServices services, std::optional<ServerSettings> paymentServer, QObject *parent)
    : QObject(parent)
    , m_context(std::make_unique<AppContext>())
    , m_services(std::move(services))
    , m_window(std::make_unique<MainWindow>())
{
    // The logos of the splash and of the first screen after it are read while the fonts are
    // registered and the window is made.
    preloadBundledPngs({QStringLiteral(":/assets/images/logo.png"), QStringLiteral(":/assets/images/white_logo.png")});
    // Comes before completeServices(), whose connectivity probe may take the address of the server
    // chosen here.
    const std::shared_ptr<ServerSettingsSource> server = startPaymentServer(std::move(paymentServer));
    // The same for what the automatic sign-in needs, when the user's own store is the one used.
    if (!m_services.preferenceStore)
        prepareAutomaticSignIn(server);
    registerApplicationFonts();
    Accessible::install();
    if (auto *app = QCoreApplication::instance())
        installPortugueseLocale(*app);
    QApplication::setPalette(applicationPalette());
    m_window->setPalette(applicationPalette());
    m_window->setAutoFillBackground(true);

    // The objects made below receive plain pointers from m_services, so the services have to be in
    // place first. A service whose creation failed is passed on as null.
    completeServices();
    m_windowControl = std::make_unique<QtWindowControl>(m_window.get());
    m_navigator = new Navigator(m_window.get(), &m_user, this);
    m_navigator->setServices(&m_services);
    m_navigator->setRoutes(GetPagesRoute::pages());

    m_customerDisplay =
        std::make_unique<CustomerDisplay>(CustomerFeed::current(), m_services.preferenceStore.get(), m_window.get());
    // Connected before start() opens the first route, so followRoute() hears of that one as well.
    connect(m_navigator, &Navigator::routeChanged, this, &MyApp::followRoute);
    // A charge found paid while the window is not looked at is told on the desktop too.
    m_arrivalNotice =
        std::make_unique<PaymentArrivalNotice>(m_window.get(), m_services.notifier.get(), m_services.sound.get(),
                                               [display = m_customerDisplay.get()] { return display->soundEnabled(); });
    // The notice is the receiver, so Qt drops the connection when the notice is destroyed.
    connect(&CustomerFeed::current(), &CustomerFeed::paymentConfirmed, m_arrivalNotice.get(),
            &PaymentArrivalNotice::paymentConfirmed);
}

// Tells the feed who is signed in, judged by both the route and the User: home, payment and
// payment history count only while the User is signed in, and any other route reports a sign-out.
void MyApp::followRoute(const QString &route)
{
    CustomerFeed &feed = CustomerFeed::current();
    const bool signedInScreen =
        route == RouteNames::home || route == RouteNames::payment || route == RouteNames::paymentHistory;
    if (!signedInScreen || !m_user.isSignedIn()) {
        feed.signedOut();
        return;
    }
    // The name is the trade name, else the point of sale's name, else empty. value_or() looks only
    // at whether a value is set, so a trade name that is set but empty is passed on as it is.
    feed.signedIn(m_user.tradeName.value_or(m_user.posName.value_or(QString())), m_user.logoUrl.value_or(QString()));
}

MyApp::~MyApp()
{
    // Pages go before the navigator and the User they point at, and before the context they
    // reach through it. The sandbox stops with the root; its settings go with the context,
    // so the next root is not pointed at it.
    m_arrivalNotice.reset();
    // After the notice, whose callback calls this display, and before the window the display was
    // given.
    m_customerDisplay.reset();
    m_window.reset();
}

// Settings given by the caller win and no sandbox is started. Otherwise the embedded server is
// tried; a build that names its own server gets null from it, which is not a failure. The returned
// source is shared with the worker that prepares the sign-in.
std::shared_ptr<ServerSettingsSource> MyApp::startPaymentServer(std::optional<ServerSettings> given)
{
    std::shared_ptr<ServerSettingsSource> server = ServerSettings::inForce();
    if (given) {
        server->set(std::move(*given));
        return server;
    }
    // A failure is reported on the console with its reason, and to the operator by the
    // start-up flow.
    if (!PlatformServices::registerFacility("embedded payment server", [this] {
            m_sandbox = EmbeddedSandbox::startIfNeeded(m_services.localServerPort);
        }))
        m_services.localServerFailed = true;
    return server;
}

// Fills only the services that are still null, so whatever the caller supplied is kept. Each one
// is registered on its own, and its pointer is assigned only once the object has been made.
void MyApp::completeServices()
{
    if (!m_services.connectivityProbe) {
        PlatformServices::registerFacility("connectivity", [this] {
            QString endpoints = QString::fromUtf8(BuildSettings::probeEndpoints);
            const QString server = ServerSettings::currentAddress();
            // Without a list of its own the probe asks the payment server itself (the sandbox by default).
            if (endpoints.isEmpty() && !server.isEmpty())
                endpoints = server.contains(QLatin1Char(':')) ? server : server + QStringLiteral(":443");
            m_services.connectivityProbe = std::make_unique<TcpConnectivityProbe>(ProbeEndpoint::parseList(endpoints));
        });
    }
    if (!m_services.appVersion)
        PlatformServices::registerFacility("app version",
                                           [this] { m_services.appVersion = std::make_unique<QtAppVersion>(); });
    if (!m_services.preferenceStore) {
        PlatformServices::registerFacility(
            "preference store", [this] { m_services.preferenceStore = std::make_unique<QtPreferenceStore>(); });
    }
    if (!m_services.printService) {
        PlatformServices::registerFacility("print service", [this] {
#if TARVO_MODULES
            m_services.printService =
                std::make_unique<ModulePrintService>(ModulePrintService::installedModule(), m_window.get());
#else
                m_services.printService = std::make_unique<QtPrintService>(m_window.get());
#endif
        });
    }
    if (!m_services.share) {
        PlatformServices::registerFacility("share", [this] {
            m_services.share = std::make_unique<ClipboardShareService>([this](const QString &text) {
                // The navigator is made after the services, so it is looked up when something is
                // shared and not captured now.
                if (m_navigator)
                    NoticeBanner::show(m_navigator->host(), text);
            });
        });
    }
    if (!m_services.cameraView) {
        PlatformServices::registerFacility("camera view", [this] {
#if TARVO_MODULES
            m_services.cameraView = std::make_unique<ModuleCameraView>(ModuleCameraView::installedModule());
#else
            m_services.cameraView = std::make_unique<QtCameraView>();
#endif
        });
    }
    if (!m_services.notifier) {
        PlatformServices::registerFacility("desktop notifications",
                                           [this] { m_services.notifier = std::make_unique<DbusDesktopNotifier>(); });
    }
    if (!m_services.sound) {
        PlatformServices::registerFacility("sound", [this] {
#if TARVO_MODULES
            m_services.sound = std::make_unique<ModuleSoundPlayer>(ModuleSoundPlayer::installedModule());
#else
            m_services.sound = std::make_unique<QtSoundPlayer>();
#endif
        });
    }
}

// The splash is opened before the window is asked to show, so the first thing seen is a page and
// not an empty frame.
void MyApp::start()
{
    m_windowControl->ensureInitialized();
    m_navigator->offAllNamed(RouteNames::splash);
    runGuarded(m_customerDisplay->restore());
    // The callback holds this plain pointer and not `this`; m_windowControl owns the object and
    // has to outlive the wait.
    WindowControl *control = m_windowControl.get();
    m_windowControl->waitUntilReadyToShow(WindowOptions{}, [control] {
        control->show();
        control->focus();
    });
}

// Restores a minimised window first, then shows it, and asks for the focus last, since only a
// visible window can take it.
void MyApp::bringToFront()
{
    m_windowControl->unminimize();
    m_windowControl->show();
    m_windowControl->focus();
}
