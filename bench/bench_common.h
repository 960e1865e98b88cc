#pragma once
// What the benchmarks share: running a peer tool, timing it beside ours, collecting each
// benchmark's time per iteration, and reading the tree folder from the command line.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/app.h"
#include "sysbin.h"

namespace bench {

// Just enough of the shell for a command run off the window: nothing has a window, jobs run
// where they are handed over, and events go to `emit`.
struct HeadlessApp : shell::App {
    void run_on_main(std::function<void()> job) override { job(); }
    shell::Window* window(std::string_view) override { return nullptr; }
    std::expected<void, std::string> create_window(const shell::WindowConfig&) override { return {}; }
    std::expected<void, std::string> create_tray_icon(shell::TrayConfig) override { return {}; }
    std::expected<void, std::string> exit(int) override { return {}; }
    void spawn_task(std::function<void()> job) override { job(); }
    void spawn_blocking(std::function<void()> job) override { job(); }
};

inline constexpr auto TOOL_LIMIT = std::chrono::minutes(10);

// The tool's output; throws when it cannot run or, unless `any_status`, when it fails.
inline sysbin::Output must_run(const sysbin::Command& command, bool any_status = false) {
    auto output = sysbin::run(command, TOOL_LIMIT);
    if (!output) throw std::runtime_error(command.program + ": " + output.error());
    if (!any_status && !output->success()) throw std::runtime_error(command.program + " failed: " + output->err);
    return *output;
}

// A tool ours is compared with; `gomaxprocs` limits a Go tool's threads.
struct Peer {
    std::string label;
    sysbin::Command command;
    const char* gomaxprocs = nullptr;
    bool any_status = false;
};

inline void register_peer(const Peer& peer, int iterations) {
    benchmark::RegisterBenchmark(peer.label.c_str(), [peer](benchmark::State& state) {
        if (peer.gomaxprocs) setenv("GOMAXPROCS", peer.gomaxprocs, 1);
        for (auto _ : state) must_run(peer.command, peer.any_status);
        unsetenv("GOMAXPROCS");
    })->Iterations(iterations)->UseRealTime()->Unit(benchmark::kMillisecond);
}

// Prints as the console does and keeps each benchmark's seconds per iteration by name.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                seconds[run.run_name.function_name] = run.real_accumulated_time / static_cast<double>(run.iterations);
            }
        }
    }
    std::map<std::string, double> seconds;
};

// Hands the flags to the benchmark library and answers the tree folder: the one argument that
// is not a flag, else `fallback`.
inline std::string tree_from_arguments(int argc, char** argv, std::string fallback) {
    std::vector<char*> rest = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') {
            rest.push_back(argv[i]);
        } else {
            fallback = std::filesystem::absolute(argv[i]).string();
        }
    }
    int rest_count = static_cast<int>(rest.size());
    benchmark::Initialize(&rest_count, rest.data());
    return fallback;
}

}  // namespace bench
