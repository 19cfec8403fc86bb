// tarvo-sandbox: the sandbox payment server on its own, for demos and manual checks.
#include "sandbox/SandboxServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

namespace {

// Gives the value only when the whole text is a number within both inclusive bounds. Empty text,
// stray characters and a value too large for 64 bits all clear ok and give nothing. The callers
// narrow the result with a plain cast, so their maximum must fit the target type: 65535 for
// quint16, for example.
std::optional<qint64> number(const QString &text, qint64 minimum, qint64 maximum)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

} // namespace

// Checks every option before the server is created, so a bad command line ends with code 2 and
// nothing listening. A failure to start or to write the certificate gives 1; otherwise the exit
// code is the event loop's.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvo-sandbox"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Sandbox PIX payment server for Tarvo: HTTPS on 127.0.0.1 with demo points of sale."));
    parser.addHelpOption();
    const QCommandLineOption portOption(
        QStringLiteral("port"), QStringLiteral("Port to listen on (default: any free port)."), QStringLiteral("N"));
    const QCommandLineOption certOption(QStringLiteral("cert-out"),
                                        QStringLiteral("Write the server certificate (PEM) to FILE."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption autoPayOption(QStringLiteral("auto-pay-after"),
                                           QStringLiteral("Mark new charges paid S seconds after creation."),
                                           QStringLiteral("S"));
    const QCommandLineOption historyOption(QStringLiteral("history"),
                                           QStringLiteral("Give the first demo point of sale N generated charges."),
                                           QStringLiteral("N"));
    const QCommandLineOption tlsCertOption(QStringLiteral("tls-cert"),
                                           QStringLiteral("Serve this PEM certificate (with --tls-key) instead of a "
                                                          "fresh one."),
                                           QStringLiteral("FILE"));
    const QCommandLineOption tlsKeyOption(QStringLiteral("tls-key"),
                                          QStringLiteral("Private key (PEM) of the --tls-cert certificate."),
                                          QStringLiteral("FILE"));
    parser.addOptions({portOption, certOption, autoPayOption, historyOption, tlsCertOption, tlsKeyOption});
    // Ends the process itself after --help or on an unknown option, so the code below sees only
    // options declared above.
    parser.process(app);

    sandbox::SandboxOptions options;
    if (parser.isSet(portOption)) {
        // Zero is refused here although it means an ephemeral port in SandboxOptions: "--port 0"
        // ends with code 2, and leaving the option out is the way to get any free port.
        const auto port = number(parser.value(portOption), 1, 65535);
        if (!port) {
            err << "tarvo-sandbox: --port takes a number from 1 to 65535\n";
            return 2;
        }
        options.port = quint16(*port);
    }
    if (parser.isSet(autoPayOption)) {
        // Zero is a valid delay and differs from leaving the option out: the optional then holds 0
        // instead of being empty.
        const auto seconds = number(parser.value(autoPayOption), 0, 24 * 3600);
        if (!seconds) {
            err << "tarvo-sandbox: --auto-pay-after takes a number of seconds from 0 to 86400\n";
            return 2;
        }
        options.autoPayAfterSeconds = int(*seconds);
    }
    if (parser.isSet(historyOption)) {
        const auto count = number(parser.value(historyOption), 0, 1'000'000);
        if (!count) {
            err << "tarvo-sandbox: --history takes a number from 0 to 1000000\n";
            return 2;
        }
        options.generatedHistory = int(*count);
    }

    // True when exactly one of the two is given. Past this check, testing --tls-cert alone is
    // enough to know that both file names are there.
    if (parser.isSet(tlsCertOption) != parser.isSet(tlsKeyOption)) {
        err << "tarvo-sandbox: --tls-cert and --tls-key go together\n";
        return 2;
    }
    if (parser.isSet(tlsCertOption)) {
        QFile cert(parser.value(tlsCertOption));
        QFile key(parser.value(tlsKeyOption));
        if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) {
            err << "tarvo-sandbox: could not read the TLS certificate or key\n";
            return 2;
        }
        options.certificatePem = cert.readAll();
        options.keyPem = key.readAll();
    }

    // Lives on main's stack, so it stays up until the event loop returns. The options must be
    // complete by now, since later changes to the local copy are not passed on.
    sandbox::SandboxServer server(options);
    if (!server.start()) {
        err << "tarvo-sandbox: could not listen on 127.0.0.1"
            << (options.port ? QStringLiteral(":%1").arg(options.port) : QString()) << "\n";
        return 1;
    }
    // Comes after start() because, without a given identity, the certificate is made at start. An
    // existing file is replaced.
    if (parser.isSet(certOption)) {
        QFile file(parser.value(certOption));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(server.certificatePem()) < 0) {
            err << "tarvo-sandbox: could not write the certificate to " << file.fileName() << "\n";
            return 1;
        }
    }

    out << "Tarvo sandbox payment server at " << server.baseUrl().toString() << "\n";
    out << "App server address: " << server.address() << "\n";
    if (parser.isSet(certOption))
        out << "Certificate: " << parser.value(certOption) << "\n";
    // Tests whether a delay was given, not its value, so a delay of 0 is announced too.
    if (options.autoPayAfterSeconds)
        out << "New charges are paid automatically after " << *options.autoPayAfterSeconds << " s\n";
    out << "Demo access codes:\n";
    for (const auto &[code, description] : sandbox::SandboxServer::demoAccessCodes())
        out << "  " << code << "  -  " << description << "\n";
    // exec() does not return while the server runs, and the stream is buffered: without the flush,
    // the address and codes could stay unseen until exit, notably for a script reading them
    // through a pipe.
    out.flush();
    return app.exec();
}
