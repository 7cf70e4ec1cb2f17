#pragma once
// The query parameters shared by the students, late payers and installments
// lists: "page", "per_page" (1..500, 20 when absent), "stage_id", "search"
// and "filter".

#include "api/query_params.h"
#include "api/router.h"
#include "domain/student_repository.h"

namespace vestra {

struct ListQuery {
    StudentFilter filter;
    std::int64_t page = 1;
    std::int64_t perPage = kPageSize;
};

ListQuery readListQuery(RequestContext& ctx, bool lateOnly);
json pageMeta(std::int64_t page, std::int64_t total, std::int64_t perPage = kPageSize);

} // namespace vestra
