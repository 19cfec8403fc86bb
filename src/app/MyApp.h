#pragma once

#include "model/User.h"
#include "platform/PlatformServices.h"
#include "server/ServerSettings.h"

#include <QObject>

#include <memory>
#include <optional>

class AppContext;
class CustomerDisplay;
class PaymentArrivalNotice;
class EmbeddedSandbox;
class MainWindow;
class Navigator;
class WindowControl;

// Registers the services that live for the whole run (the history filter) with the registry.
void setupSingletonClasses();

// The application root: the application context, the window, the one User, the navigation
// layer with the route table, and the platform facilities. start() prepares the window and
// opens the start-up screen.
class MyApp : public QObject {
    Q_OBJECT
public:
    // Facilities left empty in `services` are made from the build settings. The payment
    // server is `paymentServer` when given; otherwise the build's, or, in a build that names
    // none, the embedded sandbox, whatever server settings were set before.
    explicit MyApp(PlatformServices services = {}, std::optional<ServerSettings> paymentServer = std::nullopt,
                   QObject *parent = nullptr);
    ~MyApp() override;

    void start();
    // Shows the window again when it is minimised or hidden, raises it and gives it the focus
    // (another start of the application asked for it).
    void bringToFront();

    [[nodiscard]] MainWindow *window() const { return m_window.get(); }
    [[nodiscard]] Navigator &navigator() const { return *m_navigator; }
    [[nodiscard]] User &user() { return m_user; }
    [[nodiscard]] PlatformServices &services() { return m_services; }
    [[nodiscard]] CustomerDisplay &customerDisplay() const { return *m_customerDisplay; }

    static QPalette applicationPalette();

private:
    std::shared_ptr<ServerSettingsSource> startPaymentServer(std::optional<ServerSettings> given);
    void completeServices();
    // Tells the customer display whether a point of sale is signed in, from the route shown.
    void followRoute(const QString &route);

    // First made, last gone: everything below lives in it.
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<EmbeddedSandbox> m_sandbox;
    User m_user;
    PlatformServices m_services;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<WindowControl> m_windowControl;
    Navigator *m_navigator = nullptr;
    std::unique_ptr<CustomerDisplay> m_customerDisplay;
    std::unique_ptr<PaymentArrivalNotice> m_arrivalNotice;
};
