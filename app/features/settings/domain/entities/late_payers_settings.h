#pragma once

#include <nlohmann/json.hpp>

#include <QtGlobal>

// The school's late-payer conditions: a student counts as late once
// `lateDaysThreshold` days have passed and less than `lateMaxPaidAmount`
// pounds were paid. The server applies them; the program only shows and
// changes them.
struct LatePayersSettings {
    static constexpr qint64 defaultDays = 90;
    static constexpr double defaultAmount = 2000000.0;

    qint64 lateDaysThreshold = defaultDays;
    double lateMaxPaidAmount = defaultAmount;

    // Reads the conditions object of the server: "late_days_threshold" is
    // the text of the value read as a decimal integer (60 and "60" alike),
    // "late_max_paid_amount" the text read as a real; a value that is
    // missing or does not read (or is not finite) gives the default.
    static LatePayersSettings fromJson(const nlohmann::ordered_json& object);

    bool operator==(const LatePayersSettings&) const = default;
};
