/*
 * Works out an account's figures by bringing lists of mixed-currency amounts into one currency. A
 * Converter is made for the target currency, each list is summed through it, and the figures are
 * derived from those sums. Values stay as Money until the end, where they become two-decimal
 * texts.
 */
#include "domain/account_totals.h"

#include <stdexcept>

namespace {

// Sums amounts per currency first, so that each currency is converted once.
class Converter {
public:
    // Keeps a reference to the rate map, which must outlive the converter. The target's rate is
    // looked up at once, so an unknown target throws even when there is nothing to sum.
    Converter(const std::map<std::string, Money>& cnyPerUnit, const std::string& target)
        : cnyPerUnit_(cnyPerUnit), targetRate_(rate(target)) {}

    // The sum of `amounts` in the target currency, to Money's full precision.
    Money sum(const std::vector<CurrencyAmount>& amounts, bool (*keep)(Money) = [](Money) { return true; }) const {
        std::map<std::string, Money> byCurrency;
        for (const CurrencyAmount& each : amounts) {
            // The filter sees single amounts, before they are grouped. Assets of 100 and -30 USD
            // thus count as 100 and -30, not as a net 70.
            if (keep(each.amount)) {
                byCurrency[each.currency] += each.amount;
            }
        }
        // Through CNY: multiply up into CNY, then divide once into the target.
        Money cny;
        for (const auto& [code, amount] : byCurrency) {
            cny += amount * rate(code);
        }
        // With USD at 7.2 and HKD at 0.9, 10 USD become 72 CNY and then 80 HKD.
        return cny / targetRate_;
    }

private:
    Money rate(const std::string& currency) const {
        const auto found = cnyPerUnit_.find(currency);
        // A zero or negative rate counts as missing, which also keeps the division in sum() away
        // from zero.
        if (found == cnyPerUnit_.end() || !found->second.isPositive()) {
            throw std::invalid_argument("no exchange rate for " + currency);
        }
        return found->second;
    }

    // Must stay declared before targetRate_, whose initializer calls rate() and reads this map.
    const std::map<std::string, Money>& cnyPerUnit_;
    Money targetRate_;
};

constexpr int shownDecimals = 2;

} // namespace

AccountTotals accountTotals(const TotalsInput& input, const std::map<std::string, Money>& cnyPerUnit,
                            const std::string& currency) {
    const Converter convert(cnyPerUnit, currency);
    const Money total = convert.sum(input.assetValues, [](Money value) { return value.isPositive(); });
    const Money zfz = -convert.sum(input.assetValues, [](Money value) { return value.isNegative(); });
    const Money jzc = total - zfz;
    // Openings of 100, 50 in and 20 out give 130 invested; with a jzc of 150, shouyi is 20.00.
    const Money invested = convert.sum(input.openings) + convert.sum(input.transfersIn) - convert.sum(input.transfersOut);
    // A total of zero would be a zero divisor. Otherwise, a zfz of 50 on a total of 200 gives
    // 25.00.
    const Money fzl = total.isZero() ? Money() : Money::ratio(zfz * Money::whole(100), total, shownDecimals);
    return AccountTotals{total.text(shownDecimals), zfz.text(shownDecimals), jzc.text(shownDecimals),
                         fzl.text(shownDecimals) + "%", (jzc - invested).text(shownDecimals)};
}

Money sumIn(const std::vector<CurrencyAmount>& amounts, const std::map<std::string, Money>& cnyPerUnit,
            const std::string& currency) {
    return Converter(cnyPerUnit, currency).sum(amounts);
}
