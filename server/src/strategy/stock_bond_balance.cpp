#include "strategy/registry.h"

namespace {

// 股债平衡: half large caps, half bonds, back to half and half at the start of every month.
class StockBondBalance final : public Strategy {
public:
    std::string name() const override { return "股债平衡"; }
    std::string mark() const override {
        return "沪深300与十年国债各占50%，每月第一个交易周把两者的仓位恢复为各占一半：股市上涨后卖出部分股票、"
               "买入债券，下跌后反向操作。股票提供长期增长，债券降低波动，定期再平衡实现低买高卖。";
    }
    std::vector<Security> inputs(const std::vector<UniverseIndex>&) const override {
        return {securities::hs300, securities::treasury10y};
    }
    std::vector<double> targetWeights(const LevelTable&, std::size_t) const override { return {50, 50}; }
    bool rebalancesOn(const std::string& previous, const std::string& date) const override {
        return newMonth(previous, date);
    }
};

} // namespace

std::unique_ptr<Strategy> makeStockBondBalance() {
    return std::make_unique<StockBondBalance>();
}
