#pragma once
// Clean jobs one at a time, each known by its id: a job that starts while another runs waits
// for it to end, so the records of two jobs never interleave in the events or in the history,
// and every record names the job it belongs to.
#include <cstdint>
#include <functional>

namespace clean {

// A job's identity: a count from 1 of the jobs started in this process, so no two jobs of
// one run of the program share one. Every clean, quick clean and uninstall takes one.
using JobId = std::uint64_t;

// The next job's id; taken by the command that starts the job, before its thread starts.
JobId next_job_id();

// Runs `job` on the calling thread once no other job given here is running. The next
// waiting job may start as soon as `job` returns or throws.
void one_at_a_time(const std::function<void()>& job);

}  // namespace clean
