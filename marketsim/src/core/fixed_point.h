#pragma once

#include <cstdint>
#include <string>

// Writing numbers held as whole multiples of 10^-decimals, fast enough for a thousand kline rows.
namespace fixed_point {

// Appends `value` × 10^-decimals with exactly `decimals` digits after the point (-1234, 2 → "-12.34").
void append(std::string& out, std::int64_t value, int decimals);
// `value` × 10^-decimals as a double (1234, 2 → 12.34).
double toDouble(std::int64_t value, int decimals);

} // namespace fixed_point
