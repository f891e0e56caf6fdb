#pragma once

#include <cstdint>
#include <string>

// Writing numbers held as whole multiples of 10^-decimals, fast enough for a thousand kline rows.
namespace fixed_point {

// Writes `value` × 10^-decimals with exactly `decimals` (0 … 8) digits after the point (-1234, 2 →
// "-12.34") at `out`, which must have room for 28 characters; returns the end of what it wrote.
char* write(char* out, std::int64_t value, int decimals);
// The same, appended to a string.
void append(std::string& out, std::int64_t value, int decimals);
// `value` × 10^-decimals as a double (1234, 2 → 12.34).
double toDouble(std::int64_t value, int decimals);

} // namespace fixed_point
