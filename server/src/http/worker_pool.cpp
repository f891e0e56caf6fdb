/*
 * Threads wait on ready_ for the jobs that trySubmit() queues; mutex_ guards queue_ and stopping_.
 * stop() joins the threads, so a job must not call it.
 */
#include "http/worker_pool.h"

WorkerPool::WorkerPool(unsigned threads, std::size_t queueLimit) : queueLimit_(queueLimit) {
    threads_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) {
        threads_.emplace_back([this] { work(); });
    }
}

WorkerPool::~WorkerPool() {
    stop();
}

bool WorkerPool::trySubmit(std::function<void()> job) {
    {
        const std::lock_guard lock(mutex_);
        if (stopping_ || queue_.size() >= queueLimit_) {
            return false;
        }
        queue_.push_back(std::move(job));
    }
    ready_.notify_one();
    return true;
}

void WorkerPool::stop() {
    {
        const std::lock_guard lock(mutex_);
        // A second stop(), as from the destructor after an explicit one, has nothing left to join.
        if (stopping_ && threads_.empty()) {
            return;
        }
        stopping_ = true;
        queue_.clear();
    }
    ready_.notify_all();
    for (auto& thread : threads_) {
        thread.join();
    }
    threads_.clear();
}

void WorkerPool::work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Tested before the queue is touched, so a stopping pool starts no further job.
            if (stopping_) {
                return;
            }
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        // Run without the lock, so other threads can queue and take jobs meanwhile.
        job();
    }
}
