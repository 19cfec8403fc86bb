/*
 * Reads the arguments into an action and the text to print with it. Nothing is printed and the
 * program is not ended here: parse() returns its verdict and the caller acts on it. Malformed or
 * unknown options are refused first, then stray arguments, then --help and --version are looked
 * at.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace {
QString programName(const QStringList &arguments)
{
    // The name without folder or last suffix: "/opt/tarvo.exe" gives "tarvo". The fallback covers
    // an empty argument list or an empty name.
    const QString name = arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).completeBaseName();
    return name.isEmpty() ? QStringLiteral("tarvo") : name;
}
} // namespace

QString CommandLine::versionLine(const QString &version)
{
    return QStringLiteral("Tarvo %1").arg(version);
}

QString CommandLine::helpText(const QString &program)
{
    return QStringLiteral("Uso: %1 [opção]\n"
                          "Tarvo: ponto de venda para receber pagamentos PIX.\n"
                          "\n"
                          "Opções:\n"
                          "  -h, --help     Mostra esta ajuda e sai.\n"
                          "  -v, --version  Mostra a versão do Tarvo e sai.\n"
                          "\n"
                          "Sem opções, abre a janela do Tarvo. Se ele já estiver aberto, a janela\n"
                          "aberta volta para a frente e nenhuma outra é criada.\n")
        .arg(program);
}

CommandLine CommandLine::parse(const QStringList &arguments, const QString &version)
{
    QCommandLineParser parser;
    // Makes "-platform" one option name instead of the letters p, l, a and so on. It also means
    // "-hv" is not -h with -v but an unknown option "hv".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption showVersion({QStringLiteral("v"), QStringLiteral("version")}, QString());
    parser.addOption(help);
    parser.addOption(showVersion);
    // Qt's own options (QApplication takes them out of the arguments itself): accepted, so a
    // desktop session restoring the program (-session) or a developer's -platform is not
    // refused, and not listed in the help.
    for (const char *name :
         {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon", "qwindowtitle",
          "session", "style", "stylesheet", "display", "geometry", "qmljsdebugger"}) {
        // The value name is what makes the option take a value: in "-session abc" the "abc"
        // belongs to the option and is not refused below as a stray argument.
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    // These are plain flags, declared without a value so that they do not swallow the argument
    // after them.
    for (const char *name : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    const QString program = programName(arguments);
    const QString hint = QStringLiteral("Use \"%1 --help\" para ver as opções.").arg(program);
    // parse() only reports failure, whereas QCommandLineParser::process() would print and exit by
    // itself.
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        // Parsing can fail with no unknown option, as when "-platform" comes last without its
        // value; the parser's own text is used then. An unknown "x" is shown as "-x", "foo" as
        // "--foo".
        const QString what = unknown.isEmpty()
                                 ? parser.errorText()
                                 : QStringLiteral("opção desconhecida: %1")
                                       .arg((unknown.first().size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) +
                                            unknown.first());
        // The three texts go in with one arg() call, so a "%1" typed by the user is not taken for
        // a placeholder.
        return {Action::Refuse, QStringLiteral("%1: %2\n%3\n").arg(program, what, hint)};
    }
    if (!parser.positionalArguments().isEmpty()) {
        return {Action::Refuse, QStringLiteral("%1: argumento inesperado: %2\n%3\n")
                                    .arg(program, parser.positionalArguments().first(), hint)};
    }
    // Help wins when both options are given.
    if (parser.isSet(help))
        return {Action::ShowHelp, helpText(program)};
    if (parser.isSet(showVersion))
        return {Action::ShowVersion, versionLine(version) + QLatin1Char('\n')};
    return {};
}
