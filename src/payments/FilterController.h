#pragma once

#include <QDateTime>

#include <optional>

// The history filter: a value range in reais, a date range and the order. One instance for
// the whole run, kept in the service registry.
class FilterController {
public:
    FilterController() = default;

    std::optional<double> minimumValue;
    std::optional<double> maximumValue;
    std::optional<QDateTime> initialDate;
    std::optional<QDateTime> finalDate;
    bool recentFirst = true;
};
