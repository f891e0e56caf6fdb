#pragma once

#include "domain/refusal.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <semaphore>

// Lets at most `slots` callers run a costly step at once, and at most `maxWaiting` more wait for
// a slot. A caller that finds no slot free within `patience`, or finds the waiting places all
// taken, is refused with code 503: waiting callers hold request workers, and those must stay free
// for everybody else's requests rather than queue behind a flood.
class SlotGate {
public:
    SlotGate(std::ptrdiff_t slots, std::ptrdiff_t maxWaiting, std::chrono::milliseconds patience)
        : free_(slots), maxWaiting_(maxWaiting), patience_(patience) {}

    template <typename Work>
    auto run(Work&& work) {
        if (!free_.try_acquire()) {
            wait();
        }
        const Slot slot(free_);
        return work();
    }

private:
    // Gives the slot back however the work ends.
    class Slot {
    public:
        explicit Slot(std::counting_semaphore<>& free) : free_(free) {}
        ~Slot() { free_.release(); }
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;

    private:
        std::counting_semaphore<>& free_;
    };

    void wait() {
        if (waiting_.fetch_add(1) >= maxWaiting_) {
            --waiting_;
            throw Refusal(503, "服务繁忙，请稍后再试");
        }
        const bool got = free_.try_acquire_for(patience_);
        --waiting_;
        if (!got) {
            throw Refusal(503, "服务繁忙，请稍后再试");
        }
    }

    std::counting_semaphore<> free_;
    std::atomic<std::ptrdiff_t> waiting_{0};
    std::ptrdiff_t maxWaiting_;
    std::chrono::milliseconds patience_;
};
