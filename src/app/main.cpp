#include "app/MyApp.h"

#include <BuildSettings.h>

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char *argv[])
{
    setupSingletonClasses();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvo"));
    QApplication::setOrganizationName(QStringLiteral("Tarvo"));
    QApplication::setApplicationVersion(QString::fromLatin1(BuildSettings::appVersion));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    MyApp root;
    root.start();
    return app.exec();
}
