/*
 * Converts the conditions to and from the server's JSON object, reading each member leniently and
 * keeping the default in place of anything that does not parse.
 */
#include "features/settings/domain/entities/late_payers_settings.h"

#include "core/utils/json_text.h"

#include <cmath>

LatePayersSettings LatePayersSettings::fromJson(const nlohmann::ordered_json& object)
{
    LatePayersSettings settings;
    const auto& days = jsonMember(object, "late_days_threshold");
    if (!days.is_null()) {
        bool ok = false;
        // Base 10 only: "60" and 60 both give 60, while "60 days" fails and keeps 90.
        const qint64 value = jsonText(days).toLongLong(&ok, 10);
        if (ok)
            settings.lateDaysThreshold = value;
    }
    const auto& amount = jsonMember(object, "late_max_paid_amount");
    if (!amount.is_null()) {
        bool ok = false;
        const double value = jsonText(amount).toDouble(&ok);
        // A text such as "inf" reads as a number but is not finite, so the default stays.
        if (ok && std::isfinite(value))
            settings.lateMaxPaidAmount = value;
    }
    const auto& start = jsonMember(object, "school_year_start");
    if (start.is_string())
        settings.schoolYearStart = QDate::fromString(jsonText(start).left(10), QStringLiteral("yyyy-MM-dd"));
    return settings;
}

nlohmann::ordered_json LatePayersSettings::toJson() const
{
    nlohmann::ordered_json object{{"late_days_threshold", lateDaysThreshold},
                                  {"late_max_paid_amount", lateMaxPaidAmount}};
    // An unknown start is left out, so fromJson reads it back as invalid.
    if (schoolYearStart.isValid())
        object["school_year_start"] = schoolYearStart.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    return object;
}
