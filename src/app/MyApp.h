#pragma once

#include "model/User.h"
#include "platform/PlatformServices.h"

#include <QObject>

#include <memory>

class EmbeddedSandbox;
class MainWindow;
class Navigator;
class WindowControl;

// Registers the services that live for the whole run (the history filter) with the registry.
void setupSingletonClasses();

// The application root: the window, the one User, the navigation layer with the route
// table, and the platform facilities. start() prepares the window and opens the start-up
// screen.
class MyApp : public QObject {
    Q_OBJECT
public:
    // Facilities left empty in `services` are made from the build settings.
    explicit MyApp(PlatformServices services = {}, QObject *parent = nullptr);
    ~MyApp() override;

    void start();
    // Shows the window again when it is minimised or hidden, raises it and gives it the focus
    // (another start of the application asked for it).
    void bringToFront();

    [[nodiscard]] MainWindow *window() const { return m_window.get(); }
    [[nodiscard]] Navigator &navigator() const { return *m_navigator; }
    [[nodiscard]] User &user() { return m_user; }
    [[nodiscard]] PlatformServices &services() { return m_services; }

    static QPalette applicationPalette();

private:
    void completeServices();

    std::unique_ptr<EmbeddedSandbox> m_sandbox;
    User m_user;
    PlatformServices m_services;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<WindowControl> m_windowControl;
    Navigator *m_navigator = nullptr;
};
