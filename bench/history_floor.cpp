// Floor of the history figure: QJsonDocument::fromJson of the history's answer bytes, as the
// first parse of a program of its own, as the app's figure is the first fetch of one. The
// bytes are read from a file before the clock starts.
// Usage: tarvo-bench-history-floor ANSWER-FILE
#include "BenchReport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {
// The parse, and the number of charges seen, so that the work cannot be skipped.
qsizetype timedParse(const QByteArray &bytes, double &ms)
{
    QElapsedTimer timer;
    timer.start();
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    ms = double(timer.nsecsElapsed()) / 1e6;
    return document.object().value(QLatin1StringView("transactions")).toArray().size();
}
} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s ANSWER-FILE\n", argv[0]);
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray bytes = file.readAll();
    double first = 0;
    const qsizetype charges = timedParse(bytes, first);
    if (charges <= 0) {
        std::fprintf(stderr, "%s holds no history\n", argv[1]);
        return 1;
    }
    bench::report("history_floor_ms", first);
    std::fprintf(stderr, "%lld bytes, %lld charges\n", qint64(bytes.size()), qint64(charges));
    return 0;
}
