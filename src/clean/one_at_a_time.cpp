#include "clean/one_at_a_time.h"

#include <mutex>

namespace clean {

void one_at_a_time(const std::function<void()>& job) {
    // The clean of the main window and the panel's quick clean are one process: one lock.
    static std::mutex running;
    std::lock_guard lock(running);
    job();
}

}  // namespace clean
