#include "api/report_queries.h"

#include "api/query_params.h"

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
    errors.throwIfAny();
    q.from = from.value_or(to.value_or(today));
    q.to = to.value_or(q.from);
    q.page = paging.page;
    q.perPage = paging.perPage;
    checkDateRange(q.from, q.to, kMaxCollectionDays, errors);
    errors.throwIfAny();
    return q;
}

} // namespace vestra
