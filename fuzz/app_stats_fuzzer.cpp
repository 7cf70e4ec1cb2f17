// Feeds arbitrary bytes, read as JSON, to AppStats::fromJson, as a
// statistics report (the object under "data", or the body) and as a cache
// row. A value must be read or refused with AppStatsFormatException; the
// month lists of a report stay the same length; and what was read must come
// back the same after one trip through the cache shape.

#include "features/stats/domain/entities/app_stats.h"

#include <cstddef>
#include <cstdint>

namespace {

using Json = nlohmann::ordered_json;

void readAndRoundTrip(const Json& object)
{
    const QString period = QStringLiteral("هذا العام");
    const std::optional<qint64> stage = 1;
    AppStats stats;
    try {
        stats = AppStats::fromJson(object, period, stage);
    } catch (const AppStatsFormatException&) {
        return;
    }
    const bool nested = object.is_object() && object.contains("overview") && !object["overview"].is_null();
    if (nested && stats.monthNames.size() != stats.monthlyCollection.size())
        __builtin_trap();
    const Json flat = Json::parse(stats.toJson().dump(-1, ' ', false, Json::error_handler_t::replace));
    if (!(AppStats::fromJson(flat, period, stage) == stats))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Json body = Json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
    if (body.is_discarded())
        return 0;
    readAndRoundTrip(body);
    if (body.is_object() && body.contains("data"))
        readAndRoundTrip(body["data"]);
    return 0;
}
