#include "strategy/registry.h"

namespace {

// 全球配置: A shares, US tech, gold and bonds in equal parts, back to equal at each quarter's start.
class GlobalAllocation final : public Strategy {
public:
    std::string name() const override { return "全球配置"; }
    std::string mark() const override {
        return "等权配置沪深300、纳斯达克、黄金和十年国债四类资产，各占25%，每季度第一个交易周恢复为等权。"
               "A股、美股、黄金与债券的涨跌往往不同步，分散持有可以降低单一市场的风险，让组合走得更稳。";
    }
    std::vector<Security> inputs(const std::vector<UniverseIndex>&) const override {
        return {securities::hs300, securities::nasdaq, securities::gold, securities::treasury10y};
    }
    std::vector<double> targetWeights(const LevelTable&, std::size_t) const override { return {25, 25, 25, 25}; }
    bool rebalancesOn(const std::string& previous, const std::string& date) const override {
        return newQuarter(previous, date);
    }
};

} // namespace

std::unique_ptr<Strategy> makeGlobalAllocation() {
    return std::make_unique<GlobalAllocation>();
}
