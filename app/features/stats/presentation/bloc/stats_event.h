#pragma once

#include <QString>

#include <optional>
#include <variant>

// Loads the statistics of one stage (none: the whole school) over `period`.
struct FetchStats {
    QString period;
    std::optional<qint64> stageId;
    bool operator==(const FetchStats&) const = default;
};

using StatsEvent = std::variant<FetchStats>;
