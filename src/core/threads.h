#pragma once
// Detached worker threads. Each runs its job inside a guard that catches everything: a
// programming error prints its message and ends that thread only, never the process.
#include <functional>
#include <string_view>

namespace threads {

// Runs `job` on a new detached thread. A thread that cannot be started is itself a
// programming error ("failed to spawn thread") raised on the calling thread.
void spawn_detached(std::function<void()> job);

// Runs `job`, catching everything it throws; answers false when it did not end normally.
bool run_guarded(const std::function<void()>& job);

}  // namespace threads
