#include "core/fixed_point.h"

#include <array>

namespace fixed_point {

namespace {

constexpr std::array<std::int64_t, 9> powers = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

} // namespace

void append(std::string& out, std::int64_t value, int decimals) {
    // Digits are written backwards into a buffer and appended at once: one copy per number.
    std::array<char, 32> buffer{};
    char* const end = buffer.data() + buffer.size();
    char* first = end;
    const bool negative = value < 0;
    auto rest = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    for (int i = 0; i < decimals; ++i) {
        *--first = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    if (decimals > 0) {
        *--first = '.';
    }
    do {
        *--first = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (negative) {
        *--first = '-';
    }
    out.append(first, end);
}

double toDouble(std::int64_t value, int decimals) {
    return static_cast<double>(value) / static_cast<double>(powers[static_cast<std::size_t>(decimals)]);
}

} // namespace fixed_point
