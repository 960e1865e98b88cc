/*
 * Computes the busy share of processor time by comparing the tick counters with a stored sample.
 * `cpu_pct` reads the counters first, then, under the sample's lock, either answers the stored
 * share again within `CPU_INTERVAL` or measures the step, stores the new sample and answers its
 * share. The form without arguments uses one static sample with the platform counters and the
 * steady clock.
 */
#include "monitor/cpu.h"

#include <system_error>

namespace monitor {
namespace {

// The counters wrap at 32 bits; unsigned subtraction still gives the true small step.
platform::CpuLoad since(const platform::CpuLoad& now, const platform::CpuLoad& then) {
    return {now.user - then.user, now.system - then.system, now.idle - then.idle, now.nice - then.nice};
}

std::uint32_t busy_share(const platform::CpuLoad& step) {
    // Summed in 64 bits, so four 32-bit steps cannot overflow the total.
    std::uint64_t total = std::uint64_t{step.user} + step.system + step.idle + step.nice;
    if (total == 0) return 0;
    std::uint64_t busy = total - step.idle;
    // Rounds to the nearest percent: 1 busy tick of 3 gives (100 + 1) / 3 = 33.
    std::uint64_t share = (busy * 100 + total / 2) / total;
    return static_cast<std::uint32_t>(share > 100 ? 100 : share);
}

}  // namespace

std::uint32_t cpu_pct(LastCpuSample& last, const TickSource& ticks, const MonotonicClock& now) {
    auto counters = ticks();
    if (!counters) return 0;
    std::unique_lock<std::mutex> held(last.lock, std::defer_lock);
    try {
        held.lock();
    } catch (const std::system_error&) {
        // A lock that cannot be taken answers 0 instead of throwing.
        return 0;
    }
    // The clock is read after the lock is held, so time spent waiting for it counts toward the
    // interval.
    auto taken = now();
    if (last.sample && taken - last.sample->taken < CPU_INTERVAL) return last.sample->pct;
    // With no stored sample the counters themselves are the step, measured from their start.
    auto step = last.sample ? since(*counters, last.sample->ticks) : *counters;
    std::uint32_t pct = busy_share(step);
    last.sample = CpuSample{taken, *counters, pct};
    return pct;
}

std::uint32_t cpu_pct() {
    static LastCpuSample LAST;
    return cpu_pct(LAST, platform::cpu_load, std::chrono::steady_clock::now);
}

}  // namespace monitor
