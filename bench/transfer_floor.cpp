// Floors of the large-history figures, from one fresh process: (a) the bare transfer, one Qt
// TLS GET of the point of sale's answer read with readAll and nothing else, the limit for any
// client of this server; (b) the same GET followed by QJsonDocument::fromJson of its bytes.
// Usage: tarvo-bench-transfer-floor URL CA-FILE
// Prints "@ transfer_ms" (a), "@ transfer_json_ms" (b), "@ answer_mb" and "@ transfer_peak_mb".
#include "BenchReport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s URL CA-FILE\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(QString::fromLocal8Bit(argv[1]))};
    request.setSslConfiguration(bench::bareTls(QString::fromLocal8Bit(argv[2])));
    QElapsedTimer clock;
    clock.start();
    QNetworkReply *reply = manager.get(request);
    QByteArray bytes;
    double transferMs = 0;
    QObject::connect(reply, &QNetworkReply::finished, [&] {
        bytes = reply->readAll();
        transferMs = double(clock.nsecsElapsed()) / 1e6;
        app.quit();
    });
    app.exec();
    if (reply->error() != QNetworkReply::NoError || bytes.isEmpty()) {
        std::fprintf(stderr, "request failed: %s\n", qPrintable(reply->errorString()));
        return 1;
    }
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    const double jsonMs = double(clock.nsecsElapsed()) / 1e6;
    const qsizetype charges = document.object().value(QLatin1StringView("transactions")).toArray().size();
    if (charges <= 0) {
        std::fprintf(stderr, "the answer holds no history\n");
        return 1;
    }
    std::fprintf(stderr, "%lld bytes, %lld charges\n", qint64(bytes.size()), qint64(charges));
    bench::report("transfer_ms", transferMs);
    bench::report("transfer_json_ms", jsonMs);
    bench::report("answer_mb", double(bytes.size()) / (1024.0 * 1024.0));
    bench::report("transfer_peak_mb", double(bench::peakResidentKb()) / 1024);
    return 0;
}
