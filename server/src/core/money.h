#pragma once
// Money is kept as whole hundredths of a Syrian pound so that sums and
// differences are exact; the API shows it as a number of pounds.

#include <cstdint>
#include <optional>

namespace vestra {

using Cents = std::int64_t;

// Largest amount accepted anywhere: one trillion pounds.
inline constexpr double kMaxAmount = 1e12;

// Pounds to hundredths, rounded; nothing for NaN, infinities or amounts
// outside +-kMaxAmount.
std::optional<Cents> toCents(double pounds);
double toPounds(Cents cents);

// Net due: base less the discount percentage of the base, plus transport.
Cents netDue(Cents base, double discountPercent, Cents transport);

} // namespace vestra
