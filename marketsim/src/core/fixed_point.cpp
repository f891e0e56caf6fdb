#include "core/fixed_point.h"

#include <array>
#include <charconv>

namespace fixed_point {

namespace {

constexpr std::array<std::int64_t, 9> powers = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

} // namespace

void append(std::string& out, std::int64_t value, int decimals) {
    if (value < 0) {
        out.push_back('-');
        value = -value;
    }
    const std::int64_t unit = powers[static_cast<std::size_t>(decimals)];
    std::array<char, 24> buffer{};
    const auto whole = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value / unit);
    out.append(buffer.data(), whole.ptr);
    if (decimals == 0) {
        return;
    }
    out.push_back('.');
    // The fraction with its leading zeros: write unit + fraction and drop the leading "1".
    const auto fraction = std::to_chars(buffer.data(), buffer.data() + buffer.size(), unit + value % unit);
    out.append(buffer.data() + 1, fraction.ptr);
}

double toDouble(std::int64_t value, int decimals) {
    return static_cast<double>(value) / static_cast<double>(powers[static_cast<std::size_t>(decimals)]);
}

} // namespace fixed_point
