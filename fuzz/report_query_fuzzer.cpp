// vestra-server's readers of the accountant's report queries (the day's
// collections and the audit trail), fed arbitrary request targets: each
// either refuses the query with a field error or returns one within its
// limits (real days in order, a bounded range, a bounded page).

#include "api/http_message.h"
#include "api/report_queries.h"
#include "core/time_util.h"
#include "core/utf8.h"
#include "input/input_error.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void checkCollections(const vestra::HttpRequest& request)
{
    try {
        vestra::CollectionsQuery q = vestra::readCollectionsQuery(request, "2026-12-16");
        if (!vestra::normalizeDate(q.from) || !vestra::normalizeDate(q.to) || q.from > q.to ||
            vestra::daysBetween(q.from, q.to) >= vestra::kMaxCollectionDays || q.page < 1 || q.perPage < 1 ||
            q.perPage > 500 || (q.userId && *q.userId < 1) || (q.stageId && *q.stageId < 1))
            std::abort();
    } catch (const vestra::InputError& error) {
        if (!error.errors.is_object() || error.errors.empty())
            std::abort();
    }
}

void checkAudit(const vestra::HttpRequest& request)
{
    try {
        vestra::AuditQuery q = vestra::readAuditQuery(request);
        if ((q.entity && !vestra::knownAuditEntity(*q.entity)) || (q.from && !vestra::normalizeDate(*q.from)) ||
            (q.to && !vestra::normalizeDate(*q.to)) || (q.from && q.to && *q.from > *q.to) ||
            (q.text && (q.text->empty() || vestra::utf8Characters(*q.text) > vestra::kMaxAuditSearchCharacters)) ||
            q.page < 1 || q.perPage < 1 || q.perPage > 500 || (q.userId && *q.userId < 1))
            std::abort();
    } catch (const vestra::InputError& error) {
        if (!error.errors.is_object() || error.errors.empty())
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    vestra::HttpRequest request;
    if (!vestra::parseTarget(input, request))
        return 0;
    checkCollections(request);
    checkAudit(request);
    return 0;
}
