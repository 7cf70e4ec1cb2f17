/*
 * Builds the two report queries from a request and collects every parameter error before throwing.
 * Each reader works in two passes. First every field is parsed and all errors are thrown together.
 * Then the checks that need several fields at once, such as the date order and the span, run on
 * values known to be well formed, followed by a second throw.
 */
#include "api/report_queries.h"

#include "api/query_params.h"
#include "core/utf8.h"
#include "input/field_reader.h"

namespace vestra {

CollectionsQuery readCollectionsQuery(const HttpRequest& req, const std::string& today)
{
    ValidationErrors errors;
    auto from = readDateParam(req, "from", errors);
    auto to = readDateParam(req, "to", errors);
    CollectionsQuery q;
    q.userId = readIdParam(req, "user_id", errors);
    q.stageId = readIdParam(req, "stage_id", errors);
    Paging paging = readPaging(req, errors);
    // Throwing here keeps checkDateRange from comparing a date that failed to parse.
    errors.throwIfAny();
    // A missing from takes the value of to, or today when both are missing, so a bare request
    // reads a single day.
    q.from = from.value_or(to.value_or(today));
    q.to = to.value_or(q.from);
    q.page = paging.page;
    q.perPage = paging.perPage;
    checkDateRange(q.from, q.to, kMaxCollectionDays, errors);
    errors.throwIfAny();
    return q;
}

AuditQuery readAuditQuery(const HttpRequest& req)
{
    ValidationErrors errors;
    AuditQuery q;
    if (std::string entity = trim(req.param("entity")); !entity.empty()) {
        if (knownAuditEntity(entity))
            q.entity = entity;
        else
            errors.add("entity", "نوع السجل غير معروف.");
    }
    q.userId = readIdParam(req, "user_id", errors);
    q.from = readDateParam(req, "from", errors);
    q.to = readDateParam(req, "to", errors);
    if (std::string text = trim(req.param("q")); !text.empty()) {
        if (utf8Characters(text) > kMaxAuditSearchCharacters)
            errors.add("q", "نص البحث أطول من المسموح.");
        else if (!onlyVisibleCharacters(text))
            errors.add("q", "نص البحث يجب أن يتكون من محارف ظاهرة فقط.");
        else
            q.text = text;
    }
    Paging paging = readPaging(req, errors);
    q.page = paging.page;
    q.perPage = paging.perPage;
    errors.throwIfAny();
    // The trail is paged, so any span of days is fine; only the order counts.
    if (q.from && q.to && *q.from > *q.to)
        errors.add("to", "تاريخ النهاية يجب ألا يسبق تاريخ البداية.");
    errors.throwIfAny();
    return q;
}

} // namespace vestra
