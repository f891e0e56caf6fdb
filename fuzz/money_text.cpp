// The decimal money parser and the account id text. The first byte picks a number of decimals;
// the rest is one or two amount texts split at the first newline, and the whole rest is also read
// as an account id text. What parses is put through the arithmetic, and must read back exactly.
#include "domain/account_ids.h"
#include "domain/money.h"
#include "domain/refusal.h"
#include "fuzz_targets.h"

#include <cstdlib>
#include <set>
#include <stdexcept>

namespace {

void require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

// An amount within the parser's range reads back from both of its texts.
void checkTexts(Money amount, int decimals) {
    static const Money bound = Money::whole(1'000'000'000'000'000);
    if (amount >= bound || -amount >= bound) {
        return;
    }
    require(Money::parse(amount.exact()) == amount);
    if (const auto shown = Money::parse(amount.text(decimals))) {
        require(*shown == amount.rounded(decimals));
    }
}

void combine(Money a, Money b, int decimals) {
    try {
        (void)(a + b).exact();
        (void)(a - b).exact();
        (void)(a * b).text(decimals);
        (void)Money::ratio(a, b, decimals).exact();
        (void)(a / b).exact();
    } catch (const std::overflow_error&) {
    } catch (const std::domain_error&) {
    }
}

void checkAccountIds(std::string_view text) {
    try {
        const auto ids = parseAccountIds(text);
        require(!ids.empty() && ids.size() <= maxMergedAccounts);
        require(std::set(ids.begin(), ids.end()).size() == ids.size());
        for (const auto id : ids) {
            require(id > 0);
        }
    } catch (const Refusal& refusal) {
        require(refusal.code() == 400);
    }
}

} // namespace

int fuzzMoneyText(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const int decimals = data[0] % (Money::scale + 1);
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto newline = rest.find('\n');
    const std::string_view first = rest.substr(0, newline);
    const std::string_view second = newline == std::string_view::npos ? first : rest.substr(newline + 1);

    const auto a = Money::parse(first);
    const auto b = Money::parse(second);
    require(!a || Money::fractionDigits(first).has_value());
    if (const auto rounded = Money::parseRounded(first, decimals)) {
        require(*rounded == rounded->rounded(decimals));
        checkTexts(*rounded, decimals);
    }
    if (a) {
        checkTexts(*a, decimals);
    }
    if (a && b) {
        combine(*a, *b, decimals);
    }
    checkAccountIds(rest);
    return 0;
}
