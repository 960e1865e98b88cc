// The monitor's commands end to end on this machine, through the Linux stand-ins: the health
// screen's snapshot and the panel's figures, 50 calls each (median and worst), beside one
// run of ps alone. The health snapshot holds the window's event loop while it runs, so its
// median is printed beside its goal. Run through scripts/bench.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "monitor/health.h"
#include "monitor/mem_stats.h"
#include "sysbin.h"

namespace {

constexpr int CALLS = 50;
constexpr double HEALTH_GOAL_MS = 150;

double worst(const std::vector<double>& times) { return *std::max_element(times.begin(), times.end()); }

void system_health(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(monitor::system_health());
}

void mem_stats(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(monitor::mem_stats());
}

// The listing the snapshot asks for, alone: the largest single part of its time.
void ps_run(benchmark::State& state) {
    auto command = sysbin::cmd("ps").arg("-Aeo").arg("pid,pcpu,rss,comm").arg("-r");
    for (auto _ : state) {
        auto output = sysbin::run(command, std::chrono::seconds(10));
        if (!output || !output->success()) state.SkipWithError("ps did not answer");
        benchmark::DoNotOptimize(output);
    }
}

void calls(benchmark::internal::Benchmark* b) {
    b->Iterations(1)
        ->Repetitions(CALLS)
        ->ComputeStatistics("worst", worst)
        ->ReportAggregatesOnly(true)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

BENCHMARK(system_health)->Apply(calls);
BENCHMARK(mem_stats)->Apply(calls);
BENCHMARK(ps_run)->Apply(calls);

// Prints as the console does and keeps each benchmark's median in milliseconds.
class Medians : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred) {
                ms[run.run_name.function_name] = run.real_accumulated_time / static_cast<double>(run.iterations) * 1000;
            }
        }
    }
    std::map<std::string, double> ms;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // A snapshot without its tools answers at once: that would be no measurement.
    auto snapshot = monitor::system_health();
    if (snapshot.mem_total == 0 || snapshot.processes.empty()) {
        fmt::print(stderr, "monitor_bench: the stand-ins gave no figures (memory size or processes missing)\n");
        return 1;
    }
    Medians medians;
    benchmark::RunSpecifiedBenchmarks(&medians);
    benchmark::Shutdown();
    if (auto health = medians.ms.find("system_health"); health != medians.ms.end()) {
        fmt::print("\ngoals:\n  {:<44} {:>8.1f} ms  goal {:<28} {}\n", "system_health (median of 50)", health->second,
                   "under 150 ms", health->second < HEALTH_GOAL_MS ? "met" : "MISSED");
    }
    return 0;
}
