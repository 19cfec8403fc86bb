#pragma once
// What every benchmark program reports: lines "@ name value" that scripts/bench gathers
// over several runs into medians, minima and maxima.
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>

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

// The peak resident memory of this process so far, in kB (VmHWM).
inline long peakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// The bare TLS set-up of the floors: trust exactly the sandbox's certificate.
inline QSslConfiguration bareTls(const QString &caFile)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(QSslCertificate::fromPath(caFile));
    return tls;
}

} // namespace bench
