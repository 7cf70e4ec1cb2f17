#pragma once
// The query parameters shared by the students, late payers and installments
// lists: "page", "stage_id", "search" and "filter".

#include "api/router.h"
#include "domain/student_repository.h"

namespace vestra {

struct ListQuery {
    StudentFilter filter;
    std::int64_t page = 1;
};

ListQuery readListQuery(RequestContext& ctx, bool lateOnly);
json pageMeta(std::int64_t page, std::int64_t total);

} // namespace vestra
