/*
 * Jobs are queued in a deque under one mutex, and detached workers are started lazily, up to the
 * limit. Each worker loops forever, taking jobs from the front.
 */
#include "shell/task_pool.h"

#include <system_error>
#include <thread>

#include "core/fail.h"
#include "core/threads.h"

namespace shell {

void TaskPool::post(std::function<void()> job) {
    bool start = false;
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        // idle_ counts workers blocked in wait, so a new thread starts only when none is waiting;
        // otherwise notify_one wakes one.
        if (idle_ == 0 && started_ < limit_) {
            ++started_;
            start = true;
        }
    }
    if (start) {
        try {
            std::thread([this] { work(); }).detach();
        } catch (const std::system_error&) {
            fail::programming_error("failed to spawn thread");
        }
    }
    ready_.notify_one();
}

void TaskPool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        ready_.wait(lock, [&] { return !jobs_.empty(); });
        --idle_;
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        threads::run_guarded(job);
        // Dropping the job here runs its captures' destructors before the lock is taken again.
        job = nullptr;
        lock.lock();
    }
}

}  // namespace shell
