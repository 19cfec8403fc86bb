#pragma once

#include <QCoroTask>

// Tells whether the network is reachable.
class ConnectivityProbe {
public:
    virtual ~ConnectivityProbe() = default;
    virtual QCoro::Task<bool> hasConnection() = 0;
};
