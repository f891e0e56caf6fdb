#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A fixed set of threads fed by a bounded queue. Request handlers run here, so that the network
// threads never wait for the database, a password hash or an outgoing call.
class WorkerPool {
public:
    WorkerPool(unsigned threads, std::size_t queueLimit);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Queues the job; false at once, without queueing, when the queue is full or the pool stopped.
    bool trySubmit(std::function<void()> job);

    // Lets running jobs finish, drops queued ones and joins the threads.
    void stop();

private:
    void work();

    std::size_t queueLimit_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};
