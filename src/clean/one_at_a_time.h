#pragma once
// Clean jobs one at a time: a job that starts while another runs waits for it to end, so the
// records of two jobs never interleave in the events or in the history.
#include <functional>

namespace clean {

// Runs `job` on the calling thread once no other job given here is running. The next
// waiting job may start as soon as `job` returns or throws.
void one_at_a_time(const std::function<void()>& job);

}  // namespace clean
