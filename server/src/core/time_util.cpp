/*
 * Converts between system_clock instants and the API's UTC texts, and does calendar arithmetic on
 * "YYYY-MM-DD" strings. All parsing goes through parseDate, which reads year, month and day at
 * fixed positions and then checks the calendar. normalizeDate adds a year range on top of that.
 * When the input does not parse, daysBetween returns 0, and daysAfter and monthBefore count from
 * 2000-01-01. normalizeDate and daysAfter write their result through isoDate, so it always uses
 * dashes, even when the input used slashes.
 */
#include "core/time_util.h"

#include <cstdio>

namespace vestra {

using namespace std::chrono;

Clock systemClock()
{
    return [] { return system_clock::now(); };
}

std::string isoTimestamp(system_clock::time_point at)
{
    // The day is taken with floor, which rounds toward the past, so rest stays between 0 and one
    // day's microseconds even before 1970; e.g. 90061000001 µs gives 1970-01-02 and rest
    // 3661000001, written as 01:01:01.000001Z.
    auto micros = duration_cast<microseconds>(at.time_since_epoch()).count();
    auto day = floor<days>(sys_time<microseconds>(microseconds(micros)));
    year_month_day ymd(day);
    auto rest = micros - duration_cast<microseconds>(day.time_since_epoch()).count();
    long long secs = rest / 1000000;
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02lld:%02lld:%02lld.%06lldZ", int(ymd.year()),
                  unsigned(ymd.month()), unsigned(ymd.day()), secs / 3600, secs / 60 % 60, secs % 60,
                  static_cast<long long>(rest % 1000000));
    return buffer;
}

std::string isoDate(system_clock::time_point at)
{
    year_month_day ymd(floor<days>(at));
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()),
                  unsigned(ymd.day()));
    return buffer;
}

namespace {
std::optional<year_month_day> parseDate(std::string_view text)
{
    // The length is checked first, so the fixed indexes 4 and 7 below, and 10 when the text is
    // longer, never read past the text.
    if (text.size() < 10)
        return std::nullopt;
    // A longer text must go on with a time part after 'T' or a space; nothing after index 10 is
    // read.
    if (text.size() > 10 && text[10] != 'T' && text[10] != ' ')
        return std::nullopt;
    char separator = text[4];
    // Both separators must be the same character, so "2024-05/06" is rejected.
    if ((separator != '-' && separator != '/') || text[7] != separator)
        return std::nullopt;
    auto digits = [&](std::size_t from, std::size_t count) -> std::optional<int> {
        int value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return std::nullopt;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    auto y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    if (!y || !m || !d)
        return std::nullopt;
    // ok() rejects impossible days, e.g. "2023-02-29" (2023 is not a leap year) or month 13.
    year_month_day ymd{year(*y), month(unsigned(*m)), day(unsigned(*d))};
    if (!ymd.ok())
        return std::nullopt;
    return ymd;
}
} // namespace

std::optional<std::string> normalizeDate(std::string_view text)
{
    auto ymd = parseDate(text);
    // Dates this school's records can hold; anything else is a typing slip.
    if (!ymd || ymd->year() < year(2000) || ymd->year() > year(2100))
        return std::nullopt;
    // Rewritten in dash form, e.g. "2024/05/06 10:00" becomes "2024-05-06".
    return isoDate(sys_days(*ymd));
}

long daysBetween(const std::string& from, const std::string& to)
{
    auto a = parseDate(from), b = parseDate(to);
    // Either side unparsable gives 0, the same result as two equal dates.
    if (!a || !b)
        return 0;
    // e.g. from 2024-02-28 to 2024-03-01 gives 2, because 2024 has a 29 February.
    return static_cast<long>((sys_days(*b) - sys_days(*a)).count());
}

std::string daysAfter(const std::string& date, long days)
{
    auto ymd = parseDate(date).value_or(year_month_day{year(2000), January, day(1)});
    return isoDate(sys_days(ymd) + std::chrono::days(days));
}

std::string monthBefore(const std::string& date, int back)
{
    auto ymd = parseDate(date).value_or(year_month_day{year(2000), January, day(1)});
    // year_month subtraction carries across years: "2024-01-15" with back 2 gives "2023-11".
    year_month first = year_month(ymd.year(), ymd.month()) - months(back);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u", int(first.year()), unsigned(first.month()));
    return buffer;
}

} // namespace vestra
