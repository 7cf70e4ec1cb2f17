#pragma once
// Time texts as the API writes them: UTC instants with microseconds and "Z",
// and plain calendar dates.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vestra {

using Clock = std::function<std::chrono::system_clock::time_point()>;

Clock systemClock();
std::string isoTimestamp(std::chrono::system_clock::time_point at);
std::string isoDate(std::chrono::system_clock::time_point at);

// Accepts "YYYY-MM-DD" or "YYYY/MM/DD", optionally followed by a time part
// ("T..." or " ..."), and returns the date as "YYYY-MM-DD" when it is a real
// calendar day.
std::optional<std::string> normalizeDate(std::string_view text);

// Whole days from one "YYYY-MM-DD" date to another (negative when earlier).
long daysBetween(const std::string& from, const std::string& to);

// The "YYYY-MM-DD" date `days` days after `date` (before it when negative).
std::string daysAfter(const std::string& date, long days);

// "YYYY-MM" of the month `back` months before the month of `date`.
std::string monthBefore(const std::string& date, int back);

} // namespace vestra
