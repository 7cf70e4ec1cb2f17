/*
 * Reads a list's query parameters into a ListQuery, gathering every validation error before
 * throwing them together, and builds the paging metadata for a list answer.
 */
#include "api/list_query.h"

#include "input/field_reader.h"
#include "domain/settings.h"

#include <sstream>

namespace vestra {

ListQuery readListQuery(RequestContext& ctx, bool lateOnly)
{
    ListQuery q;
    ValidationErrors errors;
    Paging paging = readPaging(ctx.req, errors);
    q.page = paging.page;
    q.perPage = paging.perPage;
    if (auto stage = ctx.query("stage_id")) {
        auto value = parseInteger(*stage);
        // An unparsable stage_id is reported as an error rather than ignored.
        if (!value)
            errors.add("stage_id", "رقم المرحلة غير صالح.");
        else
            q.filter.stageId = value;
    }
    if (auto search = ctx.query("search")) {
        // Over 200 characters adds an error raised below; the text is split on whitespace and only
        // the first 10 words are kept for the filter.
        if (search->size() > 200)
            errors.add("search", "نص البحث أطول من المسموح.");
        std::istringstream words(*search);
        std::string word;
        while (words >> word && q.filter.words.size() < 10)
            q.filter.words.push_back(word);
    }
    if (auto filter = ctx.query("filter")) {
        if (*filter == "paid" || *filter == "partial" || *filter == "unpaid")
            q.filter.status = *filter;
        else if (*filter != "all" && *filter != "الكل")
            errors.add("filter", "قيمة التصفية غير معروفة.");
    }
    errors.throwIfAny();
    // The late rule and today's date are loaded only after validation, so a bad query reads
    // nothing from the database.
    if (lateOnly) {
        q.filter.lateOnly = true;
        q.filter.lateRule = loadLateRule(ctx.db);
        q.filter.today = ctx.app.today();
    }
    return q;
}

json pageMeta(std::int64_t page, std::int64_t total, std::int64_t perPage)
{
    // With total 45 and perPage 20, lastPage is 3; page 3 gives from 41 and to 45, and page 4
    // gives from 61 past to 45, so both are null. An empty list still has one page.
    std::int64_t lastPage = total == 0 ? 1 : (total + perPage - 1) / perPage;
    std::int64_t from = (page - 1) * perPage + 1;
    std::int64_t to = std::min(total, page * perPage);
    return {{"current_page", page},
            {"last_page", lastPage},
            {"per_page", perPage},
            {"total", total},
            {"from", from <= to ? json(from) : json(nullptr)},
            {"to", from <= to ? json(to) : json(nullptr)}};
}

} // namespace vestra
