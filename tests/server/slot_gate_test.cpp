// The gate in front of password hashing: a bounded number at once, and no endless wait.

#include "domain/slot_gate.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace std::chrono_literals;

TEST(SlotGateTest, CallerFindingNoFreeSlotInTimeIsToldTheServiceIsBusy) {
    SlotGate gate(1, 50ms);
    std::promise<void> entered;
    std::promise<void> leave;
    std::thread holder([&] {
        gate.run([&] {
            entered.set_value();
            leave.get_future().wait();
            return 0;
        });
    });
    entered.get_future().wait();

    try {
        gate.run([] { return 1; });
        ADD_FAILURE() << "ran while the only slot was taken";
    } catch (const Refusal& refusal) {
        EXPECT_EQ(refusal.code(), 503);
        EXPECT_STREQ(refusal.what(), "服务繁忙，请稍后再试");
    }
    leave.set_value();
    holder.join();

    EXPECT_EQ(gate.run([] { return 2; }), 2);
    // A slot is given back when the work throws, too.
    EXPECT_THROW(gate.run([]() -> int { throw std::runtime_error("failed"); }), std::runtime_error);
    EXPECT_EQ(gate.run([] { return 3; }), 3);
}
