// The gate in front of password hashing: a bounded number at once, and no endless wait.

#include "domain/slot_gate.h"

#include <gtest/gtest.h>

#include <future>
#include <algorithm>
#include <vector>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Takes a gate's only slot on a thread of its own and keeps it until release().
class SlotHolder {
public:
    explicit SlotHolder(SlotGate& gate) {
        std::promise<void> entered;
        thread_ = std::thread([&] {
            gate.run([&] {
                entered.set_value();
                leave_.get_future().wait();
                return 0;
            });
        });
        entered.get_future().wait();
    }
    ~SlotHolder() { release(); }

    void release() {
        if (thread_.joinable()) {
            leave_.set_value();
            thread_.join();
        }
    }

private:
    std::promise<void> leave_;
    std::thread thread_;
};

} // namespace

TEST(SlotGateTest, CallerFindingNoFreeSlotInTimeIsToldTheServiceIsBusy) {
    SlotGate gate(1, 1, 50ms);
    SlotHolder holder(gate);

    try {
        gate.run([] { return 1; });
        ADD_FAILURE() << "ran while the only slot was taken";
    } catch (const Refusal& refusal) {
        EXPECT_EQ(refusal.code(), 503);
        EXPECT_STREQ(refusal.what(), "服务繁忙，请稍后再试");
    }
    holder.release();

    EXPECT_EQ(gate.run([] { return 2; }), 2);
    // A slot is given back when the work throws, too.
    EXPECT_THROW(gate.run([]() -> int { throw std::runtime_error("failed"); }), std::runtime_error);
    EXPECT_EQ(gate.run([] { return 3; }), 3);
}

TEST(SlotGateTest, OnlySoManyMayWaitTheRestAreRefusedAtOnce) {
    SlotGate gate(1, 1, 10s);
    SlotHolder holder(gate);

    // Five callers while the slot is held: one takes the only waiting place, four are refused
    // without waiting out the 10 s.
    std::vector<std::future<int>> callers;
    for (int i = 0; i < 5; ++i) {
        callers.push_back(std::async(std::launch::async, [&gate] {
            try {
                return gate.run([] { return 200; });
            } catch (const Refusal& refusal) {
                return refusal.code();
            }
        }));
    }
    int refused = 0;
    for (int tries = 0; tries < 500 && refused < 4; ++tries) {
        refused = 0;
        for (auto& caller : callers) {
            refused += caller.wait_for(0s) == std::future_status::ready ? 1 : 0;
        }
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(refused, 4);
    holder.release();
    std::vector<int> codes;
    for (auto& caller : callers) {
        codes.push_back(caller.get());
    }
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<int>{200, 503, 503, 503, 503}));
}
