/*
 * Converts between pounds as doubles and whole hundredths, rounding half away from zero.
 */
#include "core/money.h"

#include <cmath>

namespace vestra {

std::optional<Cents> toCents(double pounds)
{
    // Capping at kMaxAmount keeps pounds times 100 far inside the int64 range before llround.
    if (!std::isfinite(pounds) || std::fabs(pounds) > kMaxAmount)
        return std::nullopt;
    return static_cast<Cents>(std::llround(pounds * 100.0));
}

double toPounds(Cents cents) { return static_cast<double>(cents) / 100.0; }

Cents netDue(Cents base, double discountPercent, Cents transport)
{
    // For example netDue(10000, 12.5, 500): the discount rounds to 1250, so the result is 10000 -
    // 1250 + 500 = 9250.
    auto discount = static_cast<Cents>(std::llround(static_cast<double>(base) * discountPercent / 100.0));
    return base - discount + transport;
}

} // namespace vestra
