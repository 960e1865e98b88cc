/*
 * Tests the main queue and the task pool. Events posted from two threads reach the batch handler
 * in each thread's own order, and a job posted afterwards runs after them. The wake callback fires
 * only when a post finds the queue empty. A task pool goes on to its next job after a job throws.
 */
#include "shell/main_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "shell/task_pool.h"
#include "support/waits.h"

namespace {

TEST(MainQueue, KeepsEachThreadsOrderAndRunsJobsAfterEarlierEvents) {
    std::atomic<int> wakes{0};
    std::vector<std::string> seen;
    shell::MainQueue queue([&] { ++wakes; },
                           [&](std::vector<shell::QueuedEvent>& batch) {
                               for (auto& e : batch) seen.push_back(e.event + "=" + e.payload);
                           });
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&queue, t] {
            for (int i = 0; i < 500; ++i) queue.post(shell::QueuedEvent{std::to_string(t), std::to_string(i)});
        });
    }
    for (auto& thread : threads) thread.join();
    queue.post([&] { seen.push_back("job"); });
    queue.drain();
    // Two threads post 500 events each, and one job follows: 1001 entries.
    ASSERT_EQ(seen.size(), 1001u);
    EXPECT_EQ(seen.back(), "job");
    int next[2] = {0, 0};
    for (std::size_t i = 0; i + 1 < seen.size(); ++i) {
        // Each event is named by its thread index, so the first character of "1=37" selects thread
        // 1's counter.
        int t = seen[i][0] - '0';
        EXPECT_EQ(seen[i], std::to_string(t) + "=" + std::to_string(next[t]++));
    }
    // The 1001 posts before the drain woke the queue once; the first post after the drain wakes it
    // again.
    EXPECT_EQ(wakes, 1);
    queue.post([] {});
    EXPECT_EQ(wakes, 2);
}

TEST(TaskPool, AJobThatThrowsDoesNotStopTheNext) {
    // Pools live as long as the process; its threads never end.
    static auto* pool = new shell::TaskPool(1);
    // The variable has static storage so that the captureless job can reach it, and it stays valid
    // if the pool's thread runs after the test has returned.
    static std::atomic<bool> ran{false};
    pool->post([] { throw std::runtime_error("boom"); });
    pool->post([] { ran = true; });
    // The test polls until the second job has run or the system wait runs out, rather than
    // sleeping for a fixed time.
    auto until = std::chrono::steady_clock::now() + support::SYSTEM_WAIT;
    while (!ran && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(ran);
}

}  // namespace
