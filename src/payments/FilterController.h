#pragma once

#include <QDateTime>

#include <optional>

// The history filter: a value range in reais, a date range and the order. One instance for
// the whole run, kept in the service registry; the history filters read and store it.
class FilterController {
public:
    FilterController() = default;

    std::optional<double> minimumValue;
    std::optional<double> maximumValue;
    std::optional<QDateTime> initialDate;
    std::optional<QDateTime> finalDate;
    bool recentFirst = true;

    // The registry's instance.
    static FilterController &instance();
    // No bounds, most recent first.
    static void cleanFilters();
    // Stores the order and gives it back.
    static bool changeOrder(bool recentFirst);

    // True when any bound is stored (the order alone does not count).
    [[nodiscard]] bool hasBounds() const { return minimumValue || maximumValue || initialDate || finalDate; }
};
