#pragma once

#include <QtGlobal>

#include <variant>

// Reads the late-payer conditions (when the settings screen opens, and when
// the conditions dialog opens before any were read).
struct FetchLatePayersSettings {
    bool operator==(const FetchLatePayersSettings&) const = default;
};

// Saves new conditions.
struct SaveLatePayersSettings {
    qint64 days = 0;
    double amount = 0;
    bool operator==(const SaveLatePayersSettings&) const = default;
};

using SettingsEvent = std::variant<FetchLatePayersSettings, SaveLatePayersSettings>;
