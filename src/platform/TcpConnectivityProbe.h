#pragma once

#include "platform/ConnectivityProbe.h"

#include <QList>
#include <QString>

#include <optional>

struct ProbeEndpoint {
    QString host;
    quint16 port = 0;

    // "host:port" or "[ipv6]:port"; none when malformed.
    static std::optional<ProbeEndpoint> parse(const QString &text);
    // Entries separated by ';' or ','; malformed ones are skipped.
    static QList<ProbeEndpoint> parseList(const QString &text);
};

// Tries a TCP connection to every endpoint at once; reports a connection as soon as one
// succeeds, and none once all have failed or timed out.
class TcpConnectivityProbe final : public ConnectivityProbe {
public:
    explicit TcpConnectivityProbe(QList<ProbeEndpoint> endpoints, int timeoutMs = 10000)
        : m_endpoints(std::move(endpoints))
        , m_timeoutMs(timeoutMs)
    {
    }

    QCoro::Task<bool> hasConnection() override;
    [[nodiscard]] const QList<ProbeEndpoint> &endpoints() const { return m_endpoints; }

private:
    QList<ProbeEndpoint> m_endpoints;
    int m_timeoutMs;
};
