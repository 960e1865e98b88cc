#include "clean/one_at_a_time.h"

#include <atomic>
#include <mutex>

namespace clean {

JobId next_job_id() {
    static std::atomic<JobId> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void one_at_a_time(const std::function<void()>& job) {
    // The clean of the main window and the panel's quick clean are one process: one lock.
    static std::mutex running;
    std::lock_guard lock(running);
    job();
}

}  // namespace clean
