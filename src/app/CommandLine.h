#pragma once

#include <QString>
#include <QStringList>

// What the command line asks of the application. It offers only --version and --help: the
// operator starts Tarvo from the desktop, and nothing typed after its name changes how it
// talks to the payment server or where it keeps its settings.
struct CommandLine {
    enum class Action { Run, ShowVersion, ShowHelp, Refuse };
    Action action = Action::Run;
    // What to print: the version line, the help text, or why the line was refused (with a
    // hint to --help). Empty for Run.
    QString text;

    // `arguments` starts with the program's name, as QCoreApplication::arguments() does.
    static CommandLine parse(const QStringList &arguments, const QString &version);

    static QString versionLine(const QString &version);
    static QString helpText(const QString &program);
};
