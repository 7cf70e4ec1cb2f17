// Feeds arbitrary bytes, read as JSON, to HomeStats::fromJson, as a
// dashboard answer (the object under "data", or the body) and as a cache
// row. A value must be read or refused with HomeStatsFormatException, and
// what was read must come back the same after one trip through the cache
// shape.

#include "features/home/domain/entities/home_stats.h"

#include <cstddef>
#include <cstdint>

namespace {

using Json = nlohmann::ordered_json;

void readAndRoundTrip(const Json& object)
{
    HomeStats stats;
    try {
        stats = HomeStats::fromJson(object);
    } catch (const HomeStatsFormatException&) {
        return;
    }
    const Json flat = Json::parse(stats.toJson().dump());
    if (!(HomeStats::fromJson(flat) == stats))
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
