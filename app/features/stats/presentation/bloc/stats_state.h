#pragma once

#include "features/stats/domain/entities/app_stats.h"

#include <QString>

#include <variant>

// Nothing asked yet.
struct StatsInitial {
    bool operator==(const StatsInitial&) const = default;
};

// A newly chosen filter is on its way.
struct StatsLoading {
    bool operator==(const StatsLoading&) const = default;
};

// The figures shown.
struct StatsLoaded {
    AppStats stats;
    bool operator==(const StatsLoaded&) const = default;
};

// Neither the server nor the cache had figures for the filter.
struct StatsError {
    QString message;
    bool operator==(const StatsError&) const = default;
};

using StatsState = std::variant<StatsInitial, StatsLoading, StatsLoaded, StatsError>;
