// The removal of a cache folder of 150,000 small files (150 folders of 1,000) against
// `rm -rf` of the same folder, each made again before every run, reported as a ratio of times;
// and how often the clean was told what went while it went. Run through scripts/bench.
//     removal_bench [HOME_FOLDER] [benchmark flags]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "bench_common.h"
#include "clean/account.h"
#include "clean/location.h"
#include "clean/policy.h"
#include "clean/removal.h"
#include "safety/tiers.h"
#include "sysbin.h"

namespace {

constexpr int FOLDERS = 150;
constexpr int PER_FOLDER = 1000;
constexpr int ITERATIONS = 3;
// Ours may stat each file before it goes (to count what it frees): at most this many times
// the peer's time.
constexpr double GOAL = 1.5;

// The cache folder of `home`, made again: FOLDERS folders of PER_FOLDER one-byte files.
std::string make_cache(const std::string& home) {
    const std::string root = home + "/Library/Caches/com.example.bigcache";
    std::filesystem::remove_all(root);
    for (int f = 0; f < FOLDERS; ++f) {
        const std::string folder = fmt::format("{}/shard-{:03}", root, f);
        std::filesystem::create_directories(folder);
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int i = 0; i < PER_FOLDER; ++i) {
            const int fd = ::openat(dir, fmt::format("entry-{}", i).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd < 0 || ::write(fd, "x", 1) != 1) throw std::runtime_error("the cache folder cannot be made");
            ::close(fd);
        }
        ::close(dir);
    }
    ::sync();
    return root;
}

std::uint64_t reports = 0;

void ours(benchmark::State& state, const std::string& home) {
    const clean::Ground ground(safety::tiers::Tiers(home, {}, {}));
    for (auto _ : state) {
        state.PauseTiming();
        const std::string root = make_cache(home);
        clean::account::Watch watch;
        watch.tell = [](const clean::account::Went&) { ++reports; };
        auto cleared = clean::policy::green_deletion(ground, clean::locate(ground, root));
        if (!cleared) throw std::runtime_error(cleared.error());
        state.ResumeTiming();
        auto account = clean::removal::remove(ground, *cleared, &watch);
        if (!clean::account::whole(account)) throw std::runtime_error(account.refused);
    }
}

void rm_rf(benchmark::State& state, const std::string& home) {
    for (auto _ : state) {
        state.PauseTiming();
        const std::string root = make_cache(home);
        state.ResumeTiming();
        bench::must_run(sysbin::Command{"/usr/bin/rm", {"-rf", root}});
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string home = bench::tree_from_arguments(argc, argv, QUVEL_BENCH_REMOVAL_HOME);
    try {
        std::filesystem::create_directories(home + "/Library/Caches");
        benchmark::RegisterBenchmark("removal", [&](benchmark::State& s) { ours(s, home); })
            ->Iterations(ITERATIONS)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("rm -rf", [&](benchmark::State& s) { rm_rf(s, home); })
            ->Iterations(ITERATIONS)->UseRealTime()->Unit(benchmark::kMillisecond);
        bench::Collector collector;
        benchmark::RunSpecifiedBenchmarks(&collector);
        const double ratio = collector.seconds.at("removal") / collector.seconds.at("rm -rf");
        fmt::print("removal of {} files per rm -rf: {:.2f}x (at most {:.2f}x: {}); {} reports a run\n",
                   FOLDERS * PER_FOLDER, ratio, GOAL, ratio <= GOAL ? "met" : "MISSED", reports / ITERATIONS);
    } catch (const std::exception& e) {
        fmt::print(stderr, "removal_bench: {}\n", e.what());
        return 1;
    }
    return 0;
}
