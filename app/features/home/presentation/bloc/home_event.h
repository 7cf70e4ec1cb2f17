#pragma once

#include <variant>

// Loads the dashboard's figures (first load, pull-to-refresh, F5, return).
struct FetchHomeStats {
    bool operator==(const FetchHomeStats&) const = default;
};

using HomeEvent = std::variant<FetchHomeStats>;
