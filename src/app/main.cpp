#include "app/CommandLine.h"
#include "app/MyApp.h"
#include "platform/CoreDumps.h"
#include "platform/SingleInstance.h"

#include <BuildSettings.h>

#include <QApplication>
#include <QStyleFactory>

#include <cstdio>

namespace {
int answer(const CommandLine &line)
{
    std::FILE *stream = line.action == CommandLine::Action::Refuse ? stderr : stdout;
    std::fputs(line.text.toLocal8Bit().constData(), stream);
    return line.action == CommandLine::Action::Refuse ? 2 : 0;
}
} // namespace

int main(int argc, char *argv[])
{
    // Before anything can hold an access code or crash.
    if constexpr (!BuildSettings::keepCoreDumps)
        CoreDumps::disable();

    const QString version = QString::fromLatin1(BuildSettings::appVersion);
    // The command line is read before anything touches the window system, so --help,
    // --version and a refusal work without a display (a terminal, a package check).
    QStringList typed;
    for (int i = 0; i < argc; ++i)
        typed.append(QString::fromLocal8Bit(argv[i]));
    if (const CommandLine line = CommandLine::parse(typed, version); line.action != CommandLine::Action::Run)
        return answer(line);

    setupSingletonClasses();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvo"));
    QApplication::setOrganizationName(QStringLiteral("Tarvo"));
    QApplication::setApplicationVersion(version);
    QApplication::setDesktopFileName(QStringLiteral("br.com.tarvo.Tarvo"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    // A second start only brings the running window forward: two copies would each run
    // their own countdowns and write the same settings.
    SingleInstance instance;
    if (!instance.claim())
        return 0;

    MyApp root;
    QObject::connect(&instance, &SingleInstance::activationRequested, &root, &MyApp::bringToFront);
    root.start();
    return app.exec();
}
