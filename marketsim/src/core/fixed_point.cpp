#include "core/fixed_point.h"

#include <array>
#include <cstring>

namespace fixed_point {

namespace {

constexpr std::array<std::int64_t, 9> powers = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

} // namespace

char* write(char* out, std::int64_t value, int decimals) {
    static constexpr char pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                    "8081828384858687888990919293949596979899";
    if (value < 0) {
        *out++ = '-';
    }
    // Negating in unsigned arithmetic also gives the right magnitude for the smallest int64, whose
    // positive counterpart does not fit the signed type.
    auto rest = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    int wholeDigits = 1;
    // Starts from one digit so that values below 1 keep a leading zero: 5 with 2 decimals has
    // whole part 0 and becomes "0.05", four characters.
    for (std::uint64_t whole = rest / static_cast<std::uint64_t>(powers[static_cast<std::size_t>(decimals)]);
         whole >= 10; whole /= 10) {
        ++wholeDigits;
    }
    // Digits go in from the last, two at a time where they can.
    char* const end = out + wholeDigits + (decimals > 0 ? decimals + 1 : 0);
    char* next = end;
    for (int i = 0; i < decimals; ++i) {
        *--next = static_cast<char>('0' + rest % 10);
        rest /= 10;
        if (i == decimals - 1) {
            *--next = '.';
        }
    }
    while (rest >= 100) {
        next -= 2;
        std::memcpy(next, pairs + rest % 100 * 2, 2);
        rest /= 100;
    }
    if (rest >= 10) {
        std::memcpy(next - 2, pairs + rest * 2, 2);
    } else {
        *--next = static_cast<char>('0' + rest);
    }
    return end;
}

void append(std::string& out, std::int64_t value, int decimals) {
    std::array<char, 32> buffer{};
    out.append(buffer.data(), write(buffer.data(), value, decimals));
}

double toDouble(std::int64_t value, int decimals) {
    return static_cast<double>(value) / static_cast<double>(powers[static_cast<std::size_t>(decimals)]);
}

} // namespace fixed_point
