/*
 * Turns raw query parameters into checked values. Each reader first asks given() whether the
 * parameter holds any text, so an absent parameter and an empty one are treated the same. It then
 * parses and range-checks the value. A bad value adds an error under the parameter's name to the
 * caller's ValidationErrors and yields nothing or keeps a default, so a caller can run every
 * reader and then throw once. checkDateRange expects dates the readers have already accepted.
 */
#include "api/query_params.h"

#include "core/time_util.h"
#include "input/field_reader.h"

namespace vestra {

namespace {

// The value of a parameter sent with something in it.
std::optional<std::string> given(const HttpRequest& req, const std::string& name)
{
    std::string value = req.param(name);
    if (value.empty())
        return std::nullopt;
    return value;
}

} // namespace

Paging readPaging(const HttpRequest& req, ValidationErrors& errors)
{
    Paging paging;
    if (auto page = given(req, "page")) {
        auto value = parseInteger(*page);
        // Both "0" and "abc" fail here. A good value replaces the default of 1; a bad one leaves
        // the default in place while the error stands.
        if (!value || *value < 1 || *value > kMaxPage)
            errors.add("page", "رقم الصفحة غير صالح.");
        else
            paging.page = *value;
    }
    if (auto perPage = given(req, "per_page")) {
        auto value = parseInteger(*perPage);
        if (!value || *value < 1 || *value > kMaxPerPage)
            errors.add("per_page", "عدد العناصر في الصفحة يجب أن يكون بين 1 و 500.");
        else
            paging.perPage = *value;
    }
    return paging;
}

std::optional<std::string> readDateParam(const HttpRequest& req, const std::string& name, ValidationErrors& errors)
{
    auto text = given(req, name);
    if (!text)
        return std::nullopt;
    // Exactly a day: a time part would suggest a precision the range lacks.
    auto date = text->size() == 10 ? normalizeDate(*text) : std::nullopt;
    // Comparing the result with the input rejects any text that normalizeDate accepts but
    // rewrites, so only the exact YYYY-MM-DD spelling passes. The length test of 10 rules out
    // longer forms before that.
    if (!date || *date != *text) {
        errors.add(name, "التاريخ يجب أن يكون يوماً صحيحاً بالشكل YYYY-MM-DD بين عامي 2000 و 2100.");
        return std::nullopt;
    }
    return date;
}

std::optional<std::int64_t> readIdParam(const HttpRequest& req, const std::string& name, ValidationErrors& errors)
{
    auto text = given(req, name);
    if (!text)
        return std::nullopt;
    auto id = parseInteger(*text);
    if (!id || *id < 1) {
        errors.add(name, "المعرّف يجب أن يكون رقماً صحيحاً موجباً.");
        return std::nullopt;
    }
    return id;
}

void checkDateRange(const std::string& from, const std::string& to, long maxDays, ValidationErrors& errors)
{
    // Both dates are YYYY-MM-DD, so string order is date order. Both ends count: 2024-01-01 to
    // 2024-01-31 is 30 days apart plus 1, which makes 31 days and is refused when maxDays is 30.
    if (from > to)
        errors.add("to", "تاريخ النهاية يجب ألا يسبق تاريخ البداية.");
    else if (daysBetween(from, to) + 1 > maxDays)
        errors.add("to", "المدة المطلوبة أطول من " + std::to_string(maxDays) + " يوماً.");
}

} // namespace vestra
