/*
 * Tests `cpu_pct`, the CPU busy share, using a `Host` that supplies optional tick counters and a
 * clock the test moves by hand. A `LastCpuSample` carries the previous ticks, time and percent
 * between calls. The first call answers the share since start-up. Calls less than two seconds
 * later repeat the stored share, and later calls measure the step from the stored sample.
 */
#include "monitor/cpu.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using monitor::LastCpuSample;
using platform::CpuLoad;
using namespace std::chrono_literals;

// Counters and a clock the test moves by hand.
struct Host {
    // An empty optional stands for counters that could not be read.
    std::optional<CpuLoad> ticks;
    std::chrono::steady_clock::time_point now{};
    int reads = 0;

    // Passes two callbacks: one returns the current ticks and counts each read, the other returns
    // the hand-set clock.
    std::uint32_t sample(LastCpuSample& last) {
        return monitor::cpu_pct(
            last,
            [this] {
                ++reads;
                return ticks;
            },
            [this] { return now; });
    }
};

// User 300 plus system 100 is busy out of a total of 1000 ticks, so the answer is 40.
TEST(CpuPct, FirstCallIsTheAverageSinceStartUp) {
    LastCpuSample last;
    Host host{CpuLoad{300, 100, 600, 0}};
    EXPECT_EQ(host.sample(last), 40u);
    ASSERT_TRUE(last.sample);
    EXPECT_EQ(last.sample->ticks, (CpuLoad{300, 100, 600, 0}));
    EXPECT_EQ(last.sample->pct, 40u);
}

// At 1999 ms the stored sample and share are kept untouched. At 2000 ms the step of 1000 user
// ticks is all busy (100), and a later step of 1000 idle ticks answers 0.
TEST(CpuPct, WithinTwoSecondsTheStoredShareIsAnsweredAgain) {
    LastCpuSample last;
    Host host{CpuLoad{300, 100, 600, 0}};
    host.sample(last);
    auto stored = last.sample->taken;
    host.ticks = CpuLoad{1300, 100, 600, 0};  // all busy since
    host.now += 1999ms;
    EXPECT_EQ(host.sample(last), 40u);
    EXPECT_EQ(last.sample->taken, stored);
    EXPECT_EQ(last.sample->ticks, (CpuLoad{300, 100, 600, 0}));
    // From two seconds on, the interval since the stored sample is measured.
    host.now += 1ms;
    EXPECT_EQ(host.sample(last), 100u);
    EXPECT_EQ(last.sample->ticks, (CpuLoad{1300, 100, 600, 0}));
    host.ticks = CpuLoad{1300, 100, 1600, 0};
    host.now += 10s;
    EXPECT_EQ(host.sample(last), 0u);
}

// Nice ticks count as busy. Examples: 2 of 3 busy is 66.7, answered 67. 1 of 200 is 0.5, answered
// 1. 1 of 202 is 0.495, answered 0. A step with no ticks answers 0.
TEST(CpuPct, SharesOfTheStepRoundedHalvesUp) {
    struct Case {
        CpuLoad step;
        std::uint32_t pct;
    };
    const Case cases[] = {
        {{2, 0, 1, 0}, 67},  {{1, 0, 2, 0}, 33},     {{1, 0, 1, 0}, 50},  {{1, 0, 7, 0}, 13},
        {{0, 0, 0, 5}, 100}, {{0, 3, 0, 0}, 100},    {{0, 0, 9, 0}, 0},   {{0, 0, 0, 0}, 0},
        {{1, 1, 198, 0}, 1}, {{1, 0, 199, 0}, 1},     {{1, 0, 201, 0}, 0},
        // Four full 32-bit steps: the sum is taken in 64 bits.
        {{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, 75},
    };
    for (const auto& c : cases) {
        LastCpuSample last;
        // A zero baseline followed by 2 s, so each case's ticks are exactly the step measured.
        Host host{CpuLoad{}};
        host.sample(last);
        host.ticks = c.step;
        host.now += 2s;
        EXPECT_EQ(host.sample(last), c.pct) << c.step.user << " " << c.step.system << " " << c.step.idle << " "
                                            << c.step.nice;
    }
}

// Steps are taken modulo 2^32: 32 + 16 busy out of 336 total ticks is 14.3, answered 14.
TEST(CpuPct, CountersThatWrappedStillGiveTheirSmallStep) {
    LastCpuSample last;
    Host host{CpuLoad{0xFFFFFFF0, 0xFFFFFFFF, 0xFFFFFF00, 7}};
    host.sample(last);
    host.ticks = CpuLoad{0x10, 0x0F, 0x20, 7};  // user +32, system +16, idle +288, nice +0
    host.now += 3s;
    EXPECT_EQ(host.sample(last), 14u);
}

// A failed read answers 0 and keeps the earlier sample, with its 50, for the next interval. With
// no earlier sample, nothing is stored.
TEST(CpuPct, UnreadableCountersAnswerZeroAndKeepTheSample) {
    LastCpuSample last;
    Host host{CpuLoad{5, 0, 5, 0}};
    host.sample(last);
    host.ticks.reset();
    host.now += 5s;
    EXPECT_EQ(host.sample(last), 0u);
    ASSERT_TRUE(last.sample);
    EXPECT_EQ(last.sample->pct, 50u);

    LastCpuSample empty;
    EXPECT_EQ(host.sample(empty), 0u);
    EXPECT_FALSE(empty.sample);
}

}  // namespace
