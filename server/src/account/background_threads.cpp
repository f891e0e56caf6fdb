#include "account/background_threads.h"

#include <sys/resource.h>

namespace {

constexpr int lowerPriority = 10;

} // namespace

BackgroundThreads::BackgroundThreads(unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        threads_.emplace_back([this] { serve(); });
    }
}

BackgroundThreads::~BackgroundThreads() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (auto& thread : threads_) {
        thread.join();
    }
}

void BackgroundThreads::submit(std::function<void()> job) {
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    ready_.notify_one();
}

void BackgroundThreads::serve() {
    // On Linux the nice value is per thread: who = 0 is the calling thread alone. Should it fail,
    // the work runs at normal priority, which is only slower for others.
    (void)::setpriority(PRIO_PROCESS, 0, lowerPriority);
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) {
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}
