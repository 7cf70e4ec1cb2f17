// Feeds arbitrary bytes, read as JSON, to LatePayersSettings::fromJson, as
// a conditions answer (the object under "data", or the body), or the copy
// kept of it. Whatever arrives, the conditions read are whole days and a
// finite amount, a value that is not there reads as the default, and the
// kept copy (toJson) reads back as the same conditions.

#include "features/settings/domain/entities/late_payers_settings.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

using Json = nlohmann::ordered_json;

void read(const Json& object)
{
    const LatePayersSettings settings = LatePayersSettings::fromJson(object);
    if (!std::isfinite(settings.lateMaxPaidAmount))
        __builtin_trap();
    if (!(LatePayersSettings::fromJson(settings.toJson()) == settings))
        __builtin_trap();
    if (!object.is_object() || !object.contains("late_days_threshold")) {
        if (settings.lateDaysThreshold != LatePayersSettings::defaultDays)
            __builtin_trap();
    }
    if (!object.is_object() || !object.contains("late_max_paid_amount")) {
        if (settings.lateMaxPaidAmount != LatePayersSettings::defaultAmount)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Json body = Json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
    if (body.is_discarded())
        return 0;
    read(body);
    if (body.is_object() && body.contains("data"))
        read(body["data"]);
    return 0;
}
