#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

// Threads that run CPU-heavy work at a lower scheduling priority (nice 10), so that while they
// are busy the request workers still get the cores for everything else. run() blocks its caller
// until the work is done and hands back its result or exception.
class BackgroundThreads {
public:
    explicit BackgroundThreads(unsigned count);
    ~BackgroundThreads();
    BackgroundThreads(const BackgroundThreads&) = delete;
    BackgroundThreads& operator=(const BackgroundThreads&) = delete;

    template <typename Work>
    std::invoke_result_t<Work&> run(Work work) {
        std::packaged_task<std::invoke_result_t<Work&>()> task(std::move(work));
        auto result = task.get_future();
        submit([&task] { task(); });
        return result.get();
    }

private:
    void submit(std::function<void()> job);
    void serve();

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};
