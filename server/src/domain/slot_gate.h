#pragma once

#include "domain/refusal.h"

#include <chrono>
#include <cstddef>
#include <semaphore>

// Lets at most `slots` callers run a costly step at once. A caller that finds no slot free within
// `patience` is refused with code 503 at once rather than queueing behind a flood.
class SlotGate {
public:
    SlotGate(std::ptrdiff_t slots, std::chrono::milliseconds patience) : free_(slots), patience_(patience) {}

    template <typename Work>
    auto run(Work&& work) {
        if (!free_.try_acquire_for(patience_)) {
            throw Refusal(503, "服务繁忙，请稍后再试");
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

    std::counting_semaphore<> free_;
    std::chrono::milliseconds patience_;
};
