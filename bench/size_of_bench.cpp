// scan::fs_util::size_of (on the walking pool and on one thread) against the disk-usage tools
// people compare it with and against two bare walks, on one generated tree with a warm cache;
// then the whole scan on a generated home holding three such trees. Reported as ratios, each
// figure beside its goal. Run through scripts/bench.
//     size_of_bench [TREE_FOLDER] [benchmark flags]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "fs/pool.h"
#include "fs/util.h"
#include "platform/folder_reader.h"
#include "clean/policy.h"
#include "scan/scan.h"
#include "shell/app.h"
#include "bench_common.h"
#include "sysbin.h"

namespace {

namespace fs = std::filesystem;
using bench::Collector;
using bench::must_run;
using bench::Peer;
using bench::register_peer;
// Marks a finished tree: ensure_tree reuses the folder only when this file exists, and it is
// written after generation and sync, so a run cut short leaves no stamp and the next run removes
// and remakes the tree.
constexpr std::string_view STAMP = ".quvel-bench-tree-v1";

// The same sequence from the fixed seed on every run, so a reused tree and a freshly made one hold
// the same sizes in the same order; `files` counts every name written, hard-link names included.
struct Generator {
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    std::uint64_t files = 0;
    std::vector<char> bytes = std::vector<char>(16384, 'x');

    // Unsigned arithmetic wraps modulo 2^64, and the shift keeps the top 31 bits, the better-mixed
    // part of this kind of generator.
    std::uint64_t next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return state >> 33;
    }

    void folder(const std::string& path) { fs::create_directories(path); }

    // O_TRUNC gives a remade file exactly `size` bytes; `size` must not exceed `bytes.size()`,
    // which some_size keeps to, and a short write throws like a failed one.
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
        // Of every 100 draws, 15 give an empty file, 80 give under 4,000 bytes and 5 give under
        // 16,384, so no size overruns the buffer.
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
    // Each package makes 3 + 10 + 3 × (2 + 3) = 28 files, so five apps of 2,000 packages give
    // 280,000; with 20,000 wide files, 5,000 stored files and 5,000 link names, 500 chain files
    // and the sparse file, the count is 310,501.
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
    // Halved sizes, so every wide file is under 8,192 bytes.
    for (int f = 0; f < 20000; ++f) g.file(fmt::format("{}/wide/f-{}", root, f), g.some_size() / 2);
    g.folder(root + "/store");
    g.folder(root + "/apps/app-0/linked");
    for (int f = 0; f < 5000; ++f) {
        std::string stored = fmt::format("{}/store/s-{}", root, f);
        g.file(stored, g.some_size());
        // A second name for the same file; find prints blocks for each name, so the check in main
        // passes only if size_of also counts the blocks under both names.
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
    // Each link points back at the whole apps folder; find does not follow them, so a walker that
    // did would count apps once more per link and fail the check.
    for (int l = 0; l < 100; ++l) fs::create_directory_symlink(root + "/apps", fmt::format("{}/links/l-{}", root, l));
    int sparse = open((root + "/sparse.img").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // One byte at offset 2^30 − 1 makes a file one gibibyte long that holds only a few allocated
    // blocks; find's %b reports the blocks, so the length alone would not match.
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
    // Anything a cut-short run left is cleared before generating again.
    fs::remove_all(root);
    fs::create_directories(root);
    auto start = std::chrono::steady_clock::now();
    auto files = generate(root);
    // The flush is inside the timed span, so the printed time includes writing the tree out.
    sync();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    int stamp = open((root + "/" + std::string(STAMP)).c_str(), O_WRONLY | O_CREAT, 0644);
    close(stamp);
    fmt::print("tree: generated {} files (counting each hard-link name) in {:.1f} s at {}\n", files + 1, took.count(),
               root);
}

// The sum of 512-byte blocks over every regular file name, as find reports it.
std::uint64_t find_blocks(const std::string& root) {
    // %b is allocated 512-byte blocks; -type f leaves out folders and symbolic links, and the
    // empty stamp adds nothing.
    auto output = must_run(sysbin::Command{"/usr/bin/find", {root, "-type", "f", "-printf", "%b\n"}});
    std::uint64_t sum = 0;
    std::size_t pos = 0;
    while (pos < output.out.size()) {
        auto end = output.out.find('\n', pos);
        // An empty output sums to 0; a last line without a newline is still read, since npos moves
        // pos to the end.
        sum += std::strtoull(output.out.c_str() + pos, nullptr, 10);
        pos = end == std::string::npos ? output.out.size() : end + 1;
    }
    return sum;
}

// The floors the walker is held to, on one thread: listing every folder and nothing more,
// and listing every folder plus one status call for every entry.
enum class Bare { folders_only, status_each };

// Depth first, with folders opened as they are found: the stack holds an open descriptor for every
// folder waiting its turn, and O_NOFOLLOW makes a link to a folder fail to open, giving -1, which
// is skipped.
std::uint64_t bare_walk(const std::string& root, Bare mode) {
    std::vector<int> stack{open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW)};
    // One buffer serves every folder, so the walk makes no allocation per folder for reading
    // entries.
    std::vector<char> buffer(platform::FOLDER_BUFFER_BYTES);
    std::uint64_t sum = 0;
    while (!stack.empty()) {
        int fd = stack.back();
        stack.pop_back();
        if (fd < 0) continue;
        std::vector<std::string> folders;
        {
            // The reader's scope ends before the children are opened and `fd` is closed.
            platform::FolderReader reader(fd, buffer);
            std::string_view name;
            platform::EntryType type;
            struct stat st;
            while (reader.next(name, type)) {
                // This mode sums nothing and always returns 0; it measures listing alone.
                if (mode == Bare::folders_only) {
                    if (type == platform::EntryType::folder) folders.emplace_back(name);
                    continue;
                }
                // Status of the link itself, not its target; entries whose status fails are
                // skipped, and only regular files add to the sum, as in find_blocks.
                if (fstatat(fd, name.data(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
                if (S_ISDIR(st.st_mode)) folders.emplace_back(name);
                if (S_ISREG(st.st_mode)) sum += static_cast<std::uint64_t>(st.st_blocks) * 512;
            }
        }
        for (const auto& name : folders) stack.push_back(openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
        close(fd);
    }
    return sum;
}

// A home holding three copies of the bench tree where three sources look: an app's cache, a
// project's node_modules and a package manager's cache.
constexpr std::string_view HOME_STAMP = ".quvel-bench-home-v1";
// Three trees of 310,501 files each, so the home holds 931,503.
const char* const HOME_TREES[] = {"Library/Caches/com.example.app", "Projects/site/node_modules", ".npm/_cacache"};

// Reused or remade by the same stamp rule as ensure_tree, with its stamp written last.
void ensure_home(const std::string& home) {
    if (fs::exists(home + "/" + std::string(HOME_STAMP))) {
        fmt::print("home: reusing {}\n", home);
        return;
    }
    fs::remove_all(home);
    auto start = std::chrono::steady_clock::now();
    std::uint64_t files = 0;
    for (const char* tree : HOME_TREES) {
        fs::create_directories(home + "/" + tree);
        files += generate(home + "/" + tree);
    }
    // An empty folder for the scan to look in.
    fs::create_directories(home + "/Library/Application Support");
    sync();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    close(open((home + "/" + std::string(HOME_STAMP)).c_str(), O_WRONLY | O_CREAT, 0644));
    fmt::print("home: generated {} files in {:.1f} s at {}\n", files, took.count(), home);
}

// The scan's events, noted as they come.
class ScanWatch final : public bench::HeadlessApp {
public:
    // Events may arrive from other threads, so the lock guards `sources` and `done_`; a source
    // event without a "source" field is noted as "?".
    void emit(std::string_view event, const Json& payload) override {
        std::lock_guard lock(mutex_);
        if (event == "scan://source") {
            const auto at = std::chrono::steady_clock::now();
            sources.emplace_back(payload.value("source", std::string("?")), at);
        }
        if (event == "scan://done") {
            done_ = true;
            changed_.notify_all();
        }
    }

    // Starts the scan as the command does and waits for its closing summary.
    double scan_seconds() {
        {
            // Cleared before the scan starts, so a done flag left by the previous run cannot end
            // this wait at once.
            std::lock_guard lock(mutex_);
            done_ = false;
            sources.clear();
        }
        start = std::chrono::steady_clock::now();
        scan::start_scan(*this, [](const safety::tiers::Tiers& tiers) { return clean::policy::offers(tiers); });
        std::unique_lock lock(mutex_);
        // The predicate covers a done event that lands before the wait begins, and any spurious
        // wake.
        changed_.wait(lock, [this] { return done_; });
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    std::chrono::steady_clock::time_point start;
    // Each source with the time its event arrived; main reads them after the last run ends.
    std::vector<std::pair<std::string, std::chrono::steady_clock::time_point>> sources;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
};

// Each figure beside its goal: `value` must be at most `most`.
void goal(std::string_view figure, double value, std::string_view unit, double most, std::string_view goal_text) {
    fmt::print("  {:<44} {:>8.3f} {:<3} goal {:<28} {}\n", figure, value, unit, goal_text, value <= most ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
    const std::string root = bench::tree_from_arguments(argc, argv, QUVEL_BENCH_DEFAULT_TREE);

    try {
        ensure_tree(root);
        using scan::fs_util::Threads;
        // The reference figure in bytes; both thread modes must match it exactly before anything
        // is timed.
        const std::uint64_t expected = find_blocks(root) * 512;
        for (Threads threads : {Threads::pool, Threads::one}) {
            const std::uint64_t measured = scan::fs_util::size_of(root, threads);
            fmt::print("check: size_of ({}) {} bytes, find -type f -printf '%b' {} bytes: {}\n",
                       threads == Threads::pool ? "pool" : "one thread", measured, expected,
                       measured == expected ? "equal" : "DIFFERENT");
            // A wrong size ends the run with status 1, so no timing is reported for a walker that
            // gets the total wrong.
            if (measured != expected) return 1;
        }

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
            for (auto _ : state) benchmark::DoNotOptimize(scan::fs_util::size_of(root, Threads::pool));
        })->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("size_of, one thread", [root](benchmark::State& state) {
            for (auto _ : state) benchmark::DoNotOptimize(scan::fs_util::size_of(root, Threads::one));
        })->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("fstatat walk", [root](benchmark::State& state) {
            for (auto _ : state) benchmark::DoNotOptimize(bare_walk(root, Bare::status_each));
        })->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("read folders only", [root](benchmark::State& state) {
            for (auto _ : state) benchmark::DoNotOptimize(bare_walk(root, Bare::folders_only));
        })->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
        // Each peer runs three times; the fourth peer limits its Go runtime to one thread through
        // GOMAXPROCS.
        for (const auto& peer : peers) register_peer(peer, 3);

        Collector collector;
        benchmark::RunSpecifiedBenchmarks(&collector);

        // A name that never reported gives 0, and every print and goal below checks for a value
        // above 0, so a missing benchmark is left out rather than divided by.
        auto ms = [&](const std::string& name) {
            auto found = collector.seconds.find(name);
            return found == collector.seconds.end() ? 0.0 : found->second * 1000;
        };
        const double pool = ms("size_of"), one = ms("size_of, one thread");
        if (pool > 0 && one > 0) {
            fmt::print("\nsize_of: {:.0f} ms per walk on the pool ({} threads), {:.0f} ms on one thread\n", pool,
                       ::fs::pool::size(), one);
            fmt::print("  {:<22} {:>8} {:>12} {:>12}\n", "", "ms", "/ pool", "/ one thread");
            for (const std::string label : {"fstatat walk", "read folders only", "du -s", "ncdu -o /dev/null", "gdu -n",
                                            "gdu -n, one thread"}) {
                if (double peer = ms(label); peer > 0) {
                    fmt::print("  {:<22} {:>8.0f} {:>11.2f}x {:>11.2f}x\n", label, peer, peer / pool, peer / one);
                }
            }
        }

        // The whole scan on a home of three such trees.
        const std::string home = (std::filesystem::path(root).parent_path() / "bench-home").string();
        // The home sits beside the tree, in a folder named bench-home under the tree's parent.
        ensure_home(home);
        // start_scan runs with HOME pointing at the generated home.
        setenv("HOME", home.c_str(), 1);
        const std::vector<Peer> home_peers = {
            {"du -s (home)", sysbin::Command{"/usr/bin/du", {"-s", home}}},
            {"gdu -n (home)", sysbin::Command{"/usr/bin/gdu", {"-n", "-p", home}}},
        };
        // A du pass and one whole scan before timing, so the timed runs start on a warm cache.
        must_run(home_peers[0].command);
        ScanWatch watch;
        watch.scan_seconds();
        // The scan's floor, walked again now so that both see the machine as it is at this point.
        benchmark::RegisterBenchmark("size_of, one tree (home run)", [root](benchmark::State& state) {
            for (auto _ : state) benchmark::DoNotOptimize(scan::fs_util::size_of(root, Threads::pool));
        })->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("size_of, the whole home", [home](benchmark::State& state) {
            for (auto _ : state) benchmark::DoNotOptimize(scan::fs_util::size_of(home, Threads::pool));
        })->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("start_scan (home)", [&watch](benchmark::State& state) {
            for (auto _ : state) watch.scan_seconds();
        })->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
        for (const auto& peer : home_peers) register_peer(peer, 3);
        // The filter runs only names containing "home", which all five benchmarks registered after
        // the first run have and the earlier eight lack; the collector keeps the earlier figures
        // beside the new ones.
        benchmark::RunSpecifiedBenchmarks(&collector, "home");
        benchmark::Shutdown();

        // Each of the five runs clears `sources`, so the list below comes from the last one.
        const double scan_ms = ms("start_scan (home)");
        fmt::print("\nstart_scan on {}: {:.0f} ms end to end; the slowest sources of the last run:\n", home, scan_ms);
        // Latest first: the sources reported last, with their time since the scan started.
        std::sort(watch.sources.begin(), watch.sources.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        for (std::size_t i = 0; i < watch.sources.size() && i < 3; ++i) {
            fmt::print("  {:<22} {:>8.0f} ms\n", watch.sources[i].first,
                       std::chrono::duration<double, std::milli>(watch.sources[i].second - watch.start).count());
        }

        fmt::print("\ngoals:\n");
        // The pool must take at most half of gdu's time on all cores.
        if (double gdu = ms("gdu -n"); pool > 0 && gdu > 0) {
            goal("size_of on the pool / gdu -n (all cores)", pool / gdu, "x", 0.5, "<= 0.50x (2x faster)");
        }
        if (double floor = ms("fstatat walk"); one > 0 && floor > 0) {
            // One thread must stay within 5% of the plain walk that calls fstatat on every entry.
            goal("size_of on one thread / fstatat walk", one / floor, "x", 1.05, "<= 1.05x");
        }
        if (const double tree = ms("size_of, one tree (home run)"); scan_ms > 0 && tree > 0) {
            // Three trees share the one pool, so three walks of one tree are what it can do.
            fmt::print("  {:<44} {:>8.3f} s   (three pool walks of the tree: {:.3f} s; the whole home in one: {:.3f} s)\n",
                       "start_scan on three trees", scan_ms / 1000, 3 * tree / 1000, ms("size_of, the whole home") / 1000);
            // For example, with one pool walk of the tree at 400 ms, three come to 1,200 ms, and
            // the scan meets its goal at 1,320 ms or less.
            goal("start_scan / three pool walks of the tree", scan_ms / (3 * tree), "x", 1.1, "<= 1.10x");
            // Beside the peers for reference: the scan is held to what the pool can do.
            if (double du = ms("du -s (home)"); du > 0) fmt::print("  {:<44} {:>8.3f} x\n", "start_scan / du -s (home)", scan_ms / du);
            if (double gdu = ms("gdu -n (home)"); gdu > 0) fmt::print("  {:<44} {:>8.3f} x\n", "start_scan / gdu -n (home)", scan_ms / gdu);
        }
    } catch (const std::exception& error) {
        // Any failure, from a tool that cannot run to a tree that cannot be made, ends the run
        // with status 1.
        fmt::print(stderr, "size_of_bench: {}\n", error.what());
        return 1;
    }
    return 0;
}
