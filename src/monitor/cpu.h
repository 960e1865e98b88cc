#pragma once
// The share of processor time that was busy, measured between two samples of the host's
// tick counters. The previous sample is one value for the whole process, shared by the
// panel's and the health screen's readings.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "platform/cpu_load.h"

namespace monitor {

// A new interval is measured only this long after the stored sample.
inline constexpr std::chrono::seconds CPU_INTERVAL{2};

struct CpuSample {
    std::chrono::steady_clock::time_point taken;
    platform::CpuLoad ticks;
    std::uint32_t pct = 0;  // what was answered for it
};

// The stored sample behind its lock; empty until the first reading succeeds.
struct LastCpuSample {
    std::mutex lock;
    std::optional<CpuSample> sample;
};

using TickSource = std::function<std::optional<platform::CpuLoad>()>;
using MonotonicClock = std::function<std::chrono::steady_clock::time_point()>;

// Busy share in whole percent, 0 to 100: user, system and nice ticks over all ticks since
// the stored sample (since start-up on the first call). Within the interval the stored
// share is answered again. 0 when the counters cannot be read.
std::uint32_t cpu_pct();
// The same with its own sample, counters and clock.
std::uint32_t cpu_pct(LastCpuSample& last, const TickSource& ticks, const MonotonicClock& now);

}  // namespace monitor
