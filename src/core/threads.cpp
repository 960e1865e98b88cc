/*
 * Runs jobs on detached threads inside run_guarded, which reports anything thrown through
 * fail::report and answers false. A thread that fails to start becomes fail::programming_error.
 */
#include "core/threads.h"

#include <exception>
#include <system_error>
#include <thread>

#include "core/fail.h"

namespace threads {

bool run_guarded(const std::function<void()>& job) {
    try {
        job();
        return true;
    } catch (const std::exception& error) {
        fail::report(error.what());
    } catch (...) {
        fail::report("unknown exception");
    }
    return false;
}

void spawn_detached(std::function<void()> job) {
    try {
        std::thread([job = std::move(job)] { run_guarded(job); }).detach();
    } catch (const std::system_error&) {
        fail::programming_error("failed to spawn thread");
    }
}

}  // namespace threads
