// scan::fs_util::size_of against the disk-usage tools people compare it with, on one
// generated tree with a warm cache, reported as ratios. Run through scripts/bench.
//     size_of_bench [TREE_FOLDER] [benchmark flags]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "fs/fs_util.h"
#include "sysbin.h"

namespace {

namespace fs = std::filesystem;
constexpr std::string_view STAMP = ".quvel-bench-tree-v1";
constexpr auto TOOL_LIMIT = std::chrono::minutes(10);

struct Generator {
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    std::uint64_t files = 0;
    std::vector<char> bytes = std::vector<char>(16384, 'x');

    std::uint64_t next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return state >> 33;
    }

    void folder(const std::string& path) { fs::create_directories(path); }

    void file(const std::string& path, std::size_t size) {
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) throw std::runtime_error("cannot create " + path);
        if (size > 0 && write(fd, bytes.data(), size) != static_cast<ssize_t>(size)) {
            throw std::runtime_error("cannot write " + path);
        }
        close(fd);
        ++files;
    }

    // Mostly small files as package folders hold them, now and then a larger one.
    std::size_t some_size() {
        auto r = next() % 100;
        if (r < 15) return 0;
        if (r < 95) return next() % 4000;
        return next() % bytes.size();
    }
};

// About 310,000 files: five node_modules-like fan-outs, a wide folder, hard links into a
// store, a 500-level chain, links that must not be followed and a sparse file.
std::uint64_t generate(const std::string& root) {
    Generator g;
    for (int app = 0; app < 5; ++app) {
        for (int pkg = 0; pkg < 2000; ++pkg) {
            std::string base = fmt::format("{}/apps/app-{}/node_modules/pkg-{}", root, app, pkg);
            g.folder(base + "/lib");
            for (auto name : {"package.json", "index.js", "README.md"}) g.file(base + "/" + name, g.some_size());
            for (int f = 0; f < 10; ++f) g.file(fmt::format("{}/lib/f{}.js", base, f), g.some_size());
            for (int dep = 0; dep < 3; ++dep) {
                std::string inner = fmt::format("{}/node_modules/dep-{}", base, dep);
                g.folder(inner + "/lib");
                g.file(inner + "/index.js", g.some_size());
                g.file(inner + "/package.json", g.some_size());
                for (auto name : {"a.js", "b.js", "c.js"}) g.file(inner + "/lib/" + name, g.some_size());
            }
        }
    }
    g.folder(root + "/wide");
    for (int f = 0; f < 20000; ++f) g.file(fmt::format("{}/wide/f-{}", root, f), g.some_size() / 2);
    g.folder(root + "/store");
    g.folder(root + "/apps/app-0/linked");
    for (int f = 0; f < 5000; ++f) {
        std::string stored = fmt::format("{}/store/s-{}", root, f);
        g.file(stored, g.some_size());
        if (link(stored.c_str(), fmt::format("{}/apps/app-0/linked/l-{}", root, f).c_str()) != 0) {
            throw std::runtime_error("cannot link");
        }
        ++g.files;
    }
    std::string deep = root + "/deep";
    for (int level = 0; level < 500; ++level) {
        deep += "/d";
        g.folder(deep);
        g.file(deep + "/f", g.some_size());
    }
    g.folder(root + "/links");
    for (int l = 0; l < 100; ++l) fs::create_directory_symlink(root + "/apps", fmt::format("{}/links/l-{}", root, l));
    int sparse = open((root + "/sparse.img").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (sparse < 0 || pwrite(sparse, "x", 1, (1ll << 30) - 1) != 1) throw std::runtime_error("cannot write sparse.img");
    close(sparse);
    ++g.files;
    return g.files;
}

void ensure_tree(const std::string& root) {
    if (fs::exists(root + "/" + std::string(STAMP))) {
        fmt::print("tree: reusing {}\n", root);
        return;
    }
    fs::remove_all(root);
    fs::create_directories(root);
    auto start = std::chrono::steady_clock::now();
    auto files = generate(root);
    sync();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    int stamp = open((root + "/" + std::string(STAMP)).c_str(), O_WRONLY | O_CREAT, 0644);
    close(stamp);
    fmt::print("tree: generated {} files (counting each hard-link name) in {:.1f} s at {}\n", files + 1, took.count(),
               root);
}

sysbin::Output must_run(const sysbin::Command& command) {
    auto output = sysbin::run(command, TOOL_LIMIT);
    if (!output) throw std::runtime_error(command.program + ": " + output.error());
    if (!output->success()) throw std::runtime_error(command.program + " failed: " + output->err);
    return *output;
}

// The sum of 512-byte blocks over every regular file name, as find reports it.
std::uint64_t find_blocks(const std::string& root) {
    auto output = must_run(sysbin::Command{"/usr/bin/find", {root, "-type", "f", "-printf", "%b\n"}});
    std::uint64_t sum = 0;
    std::size_t pos = 0;
    while (pos < output.out.size()) {
        auto end = output.out.find('\n', pos);
        sum += std::strtoull(output.out.c_str() + pos, nullptr, 10);
        pos = end == std::string::npos ? output.out.size() : end + 1;
    }
    return sum;
}

struct Peer {
    std::string label;
    sysbin::Command command;
    const char* gomaxprocs = nullptr;
};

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

}  // namespace

int main(int argc, char** argv) {
    std::string root = QUVEL_BENCH_DEFAULT_TREE;
    std::vector<char*> rest = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') {
            rest.push_back(argv[i]);
        } else {
            root = fs::absolute(argv[i]).string();
        }
    }
    int rest_count = static_cast<int>(rest.size());
    benchmark::Initialize(&rest_count, rest.data());

    try {
        ensure_tree(root);
        const std::uint64_t measured = scan::fs_util::size_of(root);
        const std::uint64_t expected = find_blocks(root) * 512;
        fmt::print("check: size_of {} bytes, find -type f -printf '%b' {} bytes: {}\n", measured, expected,
                   measured == expected ? "equal" : "DIFFERENT");
        if (measured != expected) return 1;

        std::vector<Peer> peers = {
            {"du -s", sysbin::Command{"/usr/bin/du", {"-s", root}}},
            {"ncdu -o /dev/null", sysbin::Command{"/usr/bin/ncdu", {"-0", "-o", "/dev/null", root}}},
            {"gdu -n", sysbin::Command{"/usr/bin/gdu", {"-n", "-p", root}}},
            {"gdu -n, one thread", sysbin::Command{"/usr/bin/gdu", {"-n", "-p", root}}, "1"},
        };
        // Warm the cache with every walker once.
        must_run(peers[0].command);
        scan::fs_util::size_of(root);

        benchmark::RegisterBenchmark("size_of", [root](benchmark::State& state) {
            for (auto _ : state) benchmark::DoNotOptimize(scan::fs_util::size_of(root));
        })->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
        for (const auto& peer : peers) {
            benchmark::RegisterBenchmark(peer.label.c_str(), [peer](benchmark::State& state) {
                if (peer.gomaxprocs) setenv("GOMAXPROCS", peer.gomaxprocs, 1);
                for (auto _ : state) must_run(peer.command);
                unsetenv("GOMAXPROCS");
            })->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
        }

        Collector collector;
        benchmark::RunSpecifiedBenchmarks(&collector);
        benchmark::Shutdown();

        auto own = collector.seconds.find("size_of");
        if (own == collector.seconds.end()) return 0;
        fmt::print("\nsize_of: {:.0f} ms per walk (one thread)\n", own->second * 1000);
        for (const auto& peer : peers) {
            auto found = collector.seconds.find(peer.label);
            if (found == collector.seconds.end()) continue;
            fmt::print("  {:<22} {:>6.0f} ms   {:.2f}x the time of size_of\n", peer.label, found->second * 1000,
                       found->second / own->second);
        }
    } catch (const std::exception& error) {
        fmt::print(stderr, "size_of_bench: {}\n", error.what());
        return 1;
    }
    return 0;
}
