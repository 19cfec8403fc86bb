// Saves every route of the app as PNG files at 800x600 and 1280x800, rendered offscreen,
// so the screens can be looked at without a display.
#include "app/MainWindow.h"
#include "app/MyApp.h"
#include "app/GetPagesRoute.h"
#include "navigation/Navigator.h"
#include "platform/TcpConnectivityProbe.h"

#include <BuildSettings.h>

#include <QApplication>
#include <QDir>
#include <QStyleFactory>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    setupSingletonClasses();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvo"));
    QApplication::setApplicationVersion(QString::fromLatin1(BuildSettings::appVersion));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(outDir);

    // The probe has nowhere to go: the flow ends on the no-connection screen, never elsewhere.
    PlatformServices services;
    services.connectivityProbe = std::make_unique<TcpConnectivityProbe>(QList<ProbeEndpoint>{});
    MyApp root(std::move(services));
    root.start();
    root.user().appVersion = QString::fromLatin1(BuildSettings::appVersion);

    const QList<QSize> sizes{{800, 600}, {1280, 800}};
    int saved = 0;
    for (const auto &route : GetPagesRoute::pages()) {
        for (const QSize &size : sizes) {
            root.window()->resize(size);
            root.navigator().offAllNamed(route.name);
            // Let layouts and first paints settle without letting the start-up flow move on.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (root.navigator().currentRoute() != route.name)
                root.navigator().offAllNamed(route.name);
            QString name = route.name.mid(1);
            const QString file = QStringLiteral("%1/%2-%3x%4.png").arg(outDir, name).arg(size.width()).arg(size.height());
            if (root.window()->grab().save(file))
                ++saved;
        }
    }
    std::printf("%d screenshots in %s\n", saved, qPrintable(outDir));
    return saved > 0 ? 0 : 1;
}
