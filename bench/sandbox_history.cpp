// A standalone sandbox with a large generated history: the time from its start-up message to
// the last byte of the first get-point-of-sale answer, the time of a second answer, and the
// sandbox's peak resident memory (its own process, read before it is stopped).
// Usage: tarvo-bench-sandbox-history [charges ...]     (default: 10000 100000 300000)
// Run it under `taskset -c 0,1` to see a two-core machine: the sandbox inherits the set.
#include "BenchReport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QFile>
#include <QSslSocket>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Port = 48491;

// One GET over TLS, the body read and dropped: the milliseconds to its last byte, or -1.
double fetch(const QString &caFile, qint64 *bodyBytes)
{
    QElapsedTimer timer;
    timer.start();
    QSslSocket socket;
    socket.setSslConfiguration(bench::bareTls(caFile));
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), Port);
    if (!socket.waitForEncrypted(10000))
        return -1;
    socket.write("GET /api/get-point-of-sale?access_code=PADARIA123 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                 "Connection: close\r\n\r\n");
    QByteArray head;
    qint64 length = -1;
    qint64 received = 0;
    while (socket.waitForReadyRead(60000)) {
        if (length < 0) {
            head += socket.readAll();
            const qsizetype end = head.indexOf("\r\n\r\n");
            if (end < 0)
                continue;
            for (const QByteArray &line : head.left(end).split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            if (length < 0)
                return -1;
            received = head.size() - end - 4;
            head.clear();
        } else {
            received += socket.skip(socket.bytesAvailable());
        }
        if (received >= length) {
            *bodyBytes = received;
            return double(timer.nsecsElapsed()) / 1e6;
        }
    }
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.append(QByteArray(argv[i]).toInt());
    if (sizes.isEmpty())
        sizes = {10000, 100000, 300000};
    QTemporaryDir work;
    const QString caFile = work.filePath(QStringLiteral("sandbox.pem"));
    const QString sandbox = QCoreApplication::applicationDirPath() + QStringLiteral("/tarvo-sandbox");

    for (int charges : sizes) {
        QProcess server;
        server.setProcessChannelMode(QProcess::MergedChannels);
        server.start(sandbox, {QStringLiteral("--port"), QString::number(Port), QStringLiteral("--cert-out"), caFile,
                               QStringLiteral("--history"), QString::number(charges)});
        QElapsedTimer started;
        started.start();
        QByteArray output;
        while (!output.contains("App server address") && server.waitForReadyRead(30000))
            output += server.readAll();
        if (!output.contains("App server address")) {
            std::fprintf(stderr, "the sandbox did not start: %s\n", output.constData());
            return 1;
        }
        const double readyMs = double(started.nsecsElapsed()) / 1e6;
        qint64 bytes = 0;
        const double firstMs = fetch(caFile, &bytes);
        const double secondMs = fetch(caFile, &bytes);
        const long peakKb = bench::procStatusKb("VmHWM:", server.processId());
        server.kill();
        server.waitForFinished();
        if (firstMs < 0 || secondMs < 0) {
            std::fprintf(stderr, "no answer from the sandbox with %d charges\n", charges);
            return 1;
        }
        const QByteArray name = "sandbox_history_" + QByteArray::number(charges);
        bench::report(name + "_ready_ms", readyMs);
        bench::report(name + "_first_answer_ms", firstMs);
        bench::report(name + "_second_answer_ms", secondMs);
        bench::report(name + "_answer_mb", double(bytes) / 1e6);
        bench::report(name + "_peak_rss_mb", double(peakKb) / 1024.0);
    }
    return 0;
}
