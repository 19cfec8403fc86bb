#pragma once
// What every benchmark program reports: lines "@ name value" that scripts/bench gathers
// over several runs into medians, minima and maxima.
#include <QEventLoop>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <ctime>

namespace bench {

inline void report(const char *name, double value)
{
    std::printf("@ %s %.3f\n", name, value);
    std::fflush(stdout);
}

inline qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The CPU time (user and system) this process has used so far, in seconds.
inline double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop for `ms` milliseconds.
inline void spinEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A field of a process's /proc status, in kB ("VmRSS:", "VmHWM:"); -1 when it cannot be read.
// `pid` 0 is this process.
inline long procStatusKb(const char *field, qint64 pid = 0)
{
    QFile status(pid == 0 ? QStringLiteral("/proc/self/status") : QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLong();
    return -1;
}

// The resident memory of this process now, in kB (VmRSS).
inline long residentKb()
{
    return procStatusKb("VmRSS:");
}

// The peak resident memory of this process so far, in kB (VmHWM).
inline long peakResidentKb()
{
    return procStatusKb("VmHWM:");
}

// The bare TLS set-up of the floors: trust exactly the sandbox's certificate.
inline QSslConfiguration bareTls(const QString &caFile)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(QSslCertificate::fromPath(caFile));
    return tls;
}

} // namespace bench
