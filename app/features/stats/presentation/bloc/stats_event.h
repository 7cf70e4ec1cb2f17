#pragma once

#include <QString>

#include <variant>

// Loads the statistics of `stage` ("الكل" or a stage name) over `period`.
struct FetchStats {
    QString period;
    QString stage;
    bool operator==(const FetchStats&) const = default;
};

using StatsEvent = std::variant<FetchStats>;
