#pragma once
// A small fixed pool of worker threads, started on first use. Jobs run in the order they were
// queued, each inside the guard that reports a programming error and goes on with the next.
// A pool lives as long as the process (it leaves with _exit): it is never destroyed.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace shell {

class TaskPool {
public:
    explicit TaskPool(std::size_t threads) : limit_(threads) {}
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    void post(std::function<void()> job);

private:
    void work();

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    std::size_t limit_;
    std::size_t started_ = 0;
    std::size_t idle_ = 0;
};

}  // namespace shell
