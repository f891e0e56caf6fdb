/*
 * Gives the local time from one shared, replaceable function, or from the system clock while that
 * is empty.
 */
#include "utils/clock.h"

namespace clock_now {
namespace {
std::function<QDateTime()> &override() {
    static std::function<QDateTime()> clock;
    return clock;
}
}  // namespace

QDateTime now() { return override() ? override()() : QDateTime::currentDateTime(); }

void setForTesting(std::function<QDateTime()> clock) { override() = std::move(clock); }
}  // namespace clock_now
