#pragma once

#include "platform/PlatformServices.h"
#include "platform/TcpConnectivityProbe.h"

// `services` with a connectivity probe that looks only at 127.0.0.1:`port`, the test's own
// server, so the start-up flow never reaches outside the machine.
inline PlatformServices probingPort(quint16 port, PlatformServices services = {})
{
    services.connectivityProbe =
        std::make_unique<TcpConnectivityProbe>(QList<ProbeEndpoint>{{QStringLiteral("127.0.0.1"), port}});
    return services;
}
