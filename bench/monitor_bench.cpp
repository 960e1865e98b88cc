// The monitor's commands end to end on this machine, through the Linux stand-ins: the health
// screen's snapshot and the panel's figures, 50 calls each (median and worst), beside one
// run of ps alone. The health snapshot holds the window's event loop while it runs.
// Run through scripts/bench.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "menubar/mem/health.h"
#include "menubar/mem/mem.h"
#include "sysbin.h"

namespace {

constexpr int CALLS = 50;

double worst(const std::vector<double>& times) { return *std::max_element(times.begin(), times.end()); }

void system_health(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(menubar::mem::system_health());
}

void mem_stats(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(menubar::mem::mem_stats());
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

}  // namespace

BENCHMARK_MAIN();
