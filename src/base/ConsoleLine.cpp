/*
 * Hands each line to the current sink or, without one, writes it to standard output as UTF-8.
 */
#include "base/ConsoleLine.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

namespace {

QMutex &sinkMutex()
{
    static QMutex mutex;
    return mutex;
}

ConsoleLine::Sink &currentSink()
{
    static ConsoleLine::Sink sink;
    return sink;
}

} // namespace

void ConsoleLine::print(const QString &line)
{
    // The sink is copied under the lock and called after its release, so a sink may itself call
    // print() or setSink() without deadlock.
    Sink sink;
    {
        QMutexLocker lock(&sinkMutex());
        sink = currentSink();
    }
    if (sink) {
        sink(line);
        return;
    }
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

ConsoleLine::Sink ConsoleLine::setSink(Sink sink)
{
    QMutexLocker lock(&sinkMutex());
    Sink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}
