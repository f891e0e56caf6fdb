/*
 * Ranks the sector indices of the universe by momentum and spreads the money evenly over the
 * strongest. The order in which inputs() collects them ties the class together: column i of the
 * weekly table, strength i and weight i belong to the same sector. Nothing is remembered from one
 * week to the next.
 */
#include "strategy/registry.h"

#include <algorithm>
#include <numeric>

namespace {

// 行业动量轮动: the two sector indices of the universe with the best eight-week momentum.
class SectorMomentum final : public Strategy {
public:
    std::string name() const override { return "行业动量轮动"; }
    std::string mark() const override {
        return "在指数库的全部行业指数中，每周计算过去8周的涨幅，等权持有涨幅最大的两个行业；"
               "当排名前两位的行业发生变化时调仓，卖出掉队的行业、买入新进入前两名的行业，"
               "以捕捉行业轮动中延续的强势。";
    }
    std::vector<Security> inputs(const std::vector<UniverseIndex>& universe) const override {
        std::vector<Security> sectors;
        for (const UniverseIndex& index : universe) {
            if (index.category == "sector") {
                sectors.push_back(index.security);
            }
        }
        return sectors;
    }
    std::size_t lookbackWeeks() const override { return weeks; }
    std::vector<double> targetWeights(const LevelTable& weekly, std::size_t row) const override {
        const std::size_t count = weekly.levels.size();
        std::vector<double> strength(count);
        for (std::size_t i = 0; i < count; ++i) {
            strength[i] = momentum(weekly, i, row, weeks);
        }
        // Column numbers are sorted instead of the strengths, so a rank still leads back to its
        // column.
        std::vector<std::size_t> order(count);
        std::iota(order.begin(), order.end(), 0);
        // Of equal momenta the one listed first wins, so that a tie does not trade back and forth.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return strength[a] > strength[b]; });
        // With two or more sectors each pick gets 50; a lone sector gets 100. With none, `held` is
        // 0 and the loop that divides by it never runs.
        const std::size_t held = std::min(count, picks);
        std::vector<double> weights(count, 0.0);
        for (std::size_t k = 0; k < held; ++k) {
            weights[order[k]] = 100.0 / static_cast<double>(held);
        }
        return weights;
    }

private:
    static constexpr std::size_t weeks = 8;
    static constexpr std::size_t picks = 2;
};

} // namespace

std::unique_ptr<Strategy> makeSectorMomentum() {
    return std::make_unique<SectorMomentum>();
}
