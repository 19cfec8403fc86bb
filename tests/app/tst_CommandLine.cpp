// The command line: only --help and --version, in Portuguese; anything else but Qt's own
// options is refused with a hint. Checked on the parser and on the real executable, which
// answers without a display.
#include "app/CommandLine.h"

#include <QProcess>
#include <QTest>

using Action = CommandLine::Action;

// Qt Test pairs each `_data` slot with the slot of the same name and runs that slot once per row.
// `parse` calls the parser inside the test process with a fixed version, while `executable` starts
// the built program through `run` and compares both output streams and the exit code, so it also
// covers how the program acts on the parsed result.
class TestCommandLine : public QObject {
    Q_OBJECT

    // Runs the real executable with no display at all.
    static QProcess *run(QObject *parent, const QStringList &arguments)
    {
        // The parent owns the process, so callers never delete it; it lives until the test object
        // is destroyed.
        auto *process = new QProcess(parent);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // QT_QPA_PLATFORM goes too: an inherited value such as `offscreen` would let a GUI
        // application start without a display and hide that the answer depended on one.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process->setProcessEnvironment(env);
        // `start` returns without waiting for the program to end, so the caller must wait before
        // reading output or the exit code.
        process->start(QStringLiteral(TARVO_EXECUTABLE), arguments);
        return process;
    }

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("text");
        const QString help = CommandLine::helpText(QStringLiteral("tarvo"));
        // `%1` takes the reason: for `-x` the first line becomes `tarvo: opção desconhecida: -x`,
        // and the hint follows on the second.
        const QString refusal = QStringLiteral("tarvo: %1\nUse \"tarvo --help\" para ver as opções.\n");
        QTest::newRow("nothing") << QStringList{} << Action::Run << QString();
        QTest::newRow("--version") << QStringList{"--version"} << Action::ShowVersion << "Tarvo 2.3.4\n";
        QTest::newRow("-v") << QStringList{"-v"} << Action::ShowVersion << "Tarvo 2.3.4\n";
        QTest::newRow("-version") << QStringList{"-version"} << Action::ShowVersion << "Tarvo 2.3.4\n";
        QTest::newRow("--help") << QStringList{"--help"} << Action::ShowHelp << help;
        QTest::newRow("-h") << QStringList{"-h"} << Action::ShowHelp << help;
        // Help is chosen even though `--version` comes first.
        QTest::newRow("help wins") << QStringList{"--version", "--help"} << Action::ShowHelp << help;
        // The message names the option alone; `=x` is dropped.
        QTest::newRow("unknown long") << QStringList{"--server=x"} << Action::Refuse
                                      << refusal.arg(QStringLiteral("opção desconhecida: --server"));
        QTest::newRow("unknown short") << QStringList{"-x"} << Action::Refuse
                                       << refusal.arg(QStringLiteral("opção desconhecida: -x"));
        // A refusal outranks help, even when the valid option comes first.
        QTest::newRow("unknown with help") << QStringList{"--help", "--reset"} << Action::Refuse
                                           << refusal.arg(QStringLiteral("opção desconhecida: --reset"));
        QTest::newRow("a file") << QStringList{"recibo.pdf"} << Action::Refuse
                                << refusal.arg(QStringLiteral("argumento inesperado: recibo.pdf"));
        // Qt's own options are left to QApplication.
        QTest::newRow("Qt's -platform") << QStringList{"-platform", "offscreen"} << Action::Run << QString();
        // `1a2b` is the value of `-session`. Taken as a free argument, it would be refused just as
        // `recibo.pdf` is.
        QTest::newRow("session restore") << QStringList{"-session", "1a2b", "-reverse"} << Action::Run << QString();
        QTest::newRow("Qt option and --version")
            << QStringList{"-style", "fusion", "--version"} << Action::ShowVersion << "Tarvo 2.3.4\n";
        QTest::newRow("Qt option and unknown") << QStringList{"-platform", "xcb", "--demo"} << Action::Refuse
                                               << refusal.arg(QStringLiteral("opção desconhecida: --demo"));
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Action, action);
        QFETCH(QString, text);
        // The first element stands for the program's path, as in argv, so the row's arguments
        // start at the second.
        const CommandLine line =
            CommandLine::parse(QStringList{QStringLiteral("/usr/bin/tarvo")} + arguments, QStringLiteral("2.3.4"));
        QCOMPARE(line.action, action);
        QCOMPARE(line.text, text);
    }

    void helpIsPortuguese()
    {
        const QString help = CommandLine::helpText(QStringLiteral("tarvo"));
        QVERIFY(!help.contains(QStringLiteral("platform")));
        QVERIFY(help.startsWith(QStringLiteral("Uso: tarvo [opção]\n")));
        QVERIFY(help.contains(QStringLiteral("--help     Mostra esta ajuda e sai.")));
        QVERIFY(help.contains(QStringLiteral("--version  Mostra a versão do Tarvo e sai.")));
    }

    void executable_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("--version") << QStringList{"--version"} << 0 << QStringLiteral("Tarvo " TARVO_VERSION "\n")
                                   << QString();
        QTest::newRow("--help") << QStringList{"--help"} << 0 << CommandLine::helpText(QStringLiteral("tarvo"))
                                << QString();
        // A refusal exits with 2 and writes only to standard error; the answered options exit with
        // 0 and write only to standard output.
        QTest::newRow("refused")
            << QStringList{"--demo"} << 2 << QString()
            << QStringLiteral("tarvo: opção desconhecida: --demo\nUse \"tarvo --help\" para ver as opções.\n");
    }

    void executable()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess *process = run(this, arguments);
        // False here means a timeout or a program that never started.
        QVERIFY(process->waitForFinished(60000));
        // The exit code means something only after a normal exit, so a crash must be ruled out
        // first.
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(QString::fromUtf8(process->readAllStandardOutput()), out);
        // The whole stream is compared, so even a stray warning from Qt fails the row.
        QCOMPARE(QString::fromUtf8(process->readAllStandardError()), err);
        QCOMPARE(process->exitCode(), exitCode);
    }
};

// Only a QCoreApplication is created, so the test itself needs no display either.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_CommandLine.moc"
