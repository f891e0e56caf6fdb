/*
 * Puts the whole portfolio into one of three securities each week, judged by the first two alone.
 * The columns are read by number, so the order in inputs(), the momentum calls and the weight
 * vectors must change together.
 */
#include "strategy/registry.h"

namespace {

// 大小盘轮动: the stronger of the large and the mid caps by four-week momentum, bonds when both fall.
class SizeRotation final : public Strategy {
public:
    std::string name() const override { return "大小盘轮动"; }
    std::string mark() const override {
        return "每周比较沪深300与中证500过去4周的涨幅，全仓持有涨幅更大的一个，跟随大盘与中小盘之间的风格切换；"
               "当两者过去4周都在下跌时，转为全仓持有十年国债，等待股市重新走强。";
    }
    std::vector<Security> inputs(const std::vector<UniverseIndex>&) const override {
        return {securities::hs300, securities::csi500, securities::treasury10y};
    }
    std::size_t lookbackWeeks() const override { return weeks; }
    std::vector<double> targetWeights(const LevelTable& weekly, std::size_t row) const override {
        const double large = momentum(weekly, 0, row, weeks);
        const double mid = momentum(weekly, 1, row, weeks);
        // Both must be below zero: with the large caps at 0 and the mid caps at -2% the portfolio
        // stays in large caps.
        if (large < 0 && mid < 0) {
            return {0, 0, 100};
        }
        // Equal momenta go to the large caps.
        return large >= mid ? std::vector<double>{100, 0, 0} : std::vector<double>{0, 100, 0};
    }

private:
    static constexpr std::size_t weeks = 4;
};

} // namespace

std::unique_ptr<Strategy> makeSizeRotation() {
    return std::make_unique<SizeRotation>();
}
