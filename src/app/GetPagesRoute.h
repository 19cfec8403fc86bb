#pragma once

#include "navigation/Navigator.h"

// The route table: seven routes in a fixed order. The first entry is also what any name
// that is not in the table opens.
struct GetPagesRoute {
    static const QList<RouteDefinition> &pages();
};
