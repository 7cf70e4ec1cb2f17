#pragma once

#include <nlohmann/json.hpp>

#include <QDate>
#include <QtGlobal>

// The school's late-payer conditions: a student counts as late once
// `lateDaysThreshold` days have passed since the later of the school year's
// start and the registration, while something is still owed and at most
// `lateMaxPaidAmount` pounds were paid. The server applies them to its
// lists; the program shows and changes them, and keeps the last ones read
// so that the offline late payers list follows the same rule.
struct LatePayersSettings {
    static constexpr qint64 defaultDays = 90;
    static constexpr double defaultAmount = 2000000.0;

    qint64 lateDaysThreshold = defaultDays;
    double lateMaxPaidAmount = defaultAmount;
    QDate schoolYearStart; // invalid when the server did not say

    // Reads the conditions object of the server: "late_days_threshold" is
    // the text of the value read as a decimal integer (60 and "60" alike),
    // "late_max_paid_amount" the text read as a real; a value that is
    // missing or does not read (or is not finite) gives the default;
    // "school_year_start" is a "yyyy-MM-dd" date (anything after the tenth
    // character ignored), invalid when it does not read.
    static LatePayersSettings fromJson(const nlohmann::ordered_json& object);

    // The same object as the server sends it (what fromJson reads back
    // unchanged): the kept copy of the conditions.
    nlohmann::ordered_json toJson() const;

    bool operator==(const LatePayersSettings&) const = default;
};
