#pragma once
// Readers of query parameters that several routes share: the page, a range
// of dates and ids. Each adds a field error (an Arabic text under the
// parameter's name) instead of throwing, so one answer lists every bad
// parameter. They read an HttpRequest alone, so they can be fuzzed.

#include "api/http_message.h"
#include "input/validation_errors.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vestra {

inline constexpr std::int64_t kDefaultPerPage = 20;
inline constexpr std::int64_t kMaxPerPage = 500;
inline constexpr std::int64_t kMaxPage = 1'000'000;

struct Paging {
    std::int64_t page = 1;
    std::int64_t perPage = kDefaultPerPage;

    std::int64_t offset() const { return (page - 1) * perPage; }
};

// "page" (1 to kMaxPage) and "per_page" (1 to kMaxPerPage); absent or empty
// ones keep their defaults.
Paging readPaging(const HttpRequest& req, ValidationErrors& errors);

// A date parameter written YYYY-MM-DD, a real day from 2000 to 2100;
// nothing when absent or empty (or bad, with an error).
std::optional<std::string> readDateParam(const HttpRequest& req, const std::string& name, ValidationErrors& errors);

// An id parameter (a whole number above 0); nothing when absent or empty
// (or bad, with an error). Whether the id exists is the domain's question.
std::optional<std::int64_t> readIdParam(const HttpRequest& req, const std::string& name, ValidationErrors& errors);

// Adds an error on "to" when `from` is after `to`, or the range holds more
// than `maxDays` days (both ends counted).
void checkDateRange(const std::string& from, const std::string& to, long maxDays, ValidationErrors& errors);

} // namespace vestra
