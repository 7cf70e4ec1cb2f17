#include "features/settings/domain/entities/late_payers_settings.h"

#include "core/utils/json_text.h"

#include <cmath>

LatePayersSettings LatePayersSettings::fromJson(const nlohmann::ordered_json& object)
{
    LatePayersSettings settings;
    const auto& days = jsonMember(object, "late_days_threshold");
    if (!days.is_null()) {
        bool ok = false;
        const qint64 value = jsonText(days).toLongLong(&ok, 10);
        if (ok)
            settings.lateDaysThreshold = value;
    }
    const auto& amount = jsonMember(object, "late_max_paid_amount");
    if (!amount.is_null()) {
        bool ok = false;
        const double value = jsonText(amount).toDouble(&ok);
        if (ok && std::isfinite(value))
            settings.lateMaxPaidAmount = value;
    }
    return settings;
}
