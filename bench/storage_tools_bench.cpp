// The space map and the duplicate finder against the tools people compare them with, on
// one generated tree with a warm cache, reported as ratios. Run through scripts/bench.
//     storage_tools_bench [TREE_FOLDER] [benchmark flags]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "clean/policy.h"
#include "platform/folder_reader.h"
#include "safety/tiers.h"
#include "scan/tools/duplicates.h"
#include "scan/tools/spacemap.h"
#include "shell/app.h"
#include "bench_common.h"
#include "sysbin.h"

namespace {

namespace fs = std::filesystem;
using bench::Collector;
using bench::must_run;
using bench::Peer;
using bench::register_peer;
// The tree counts as complete only while this file sits in its root; ensure_tree creates it last,
// so a run cut short leaves no stamp, and the next run wipes the folder and builds the tree again.
constexpr std::string_view STAMP = ".quvel-storage-bench-tree-v1";

// Builds the tree's content and tallies it: files counts each write_file call and bytes_written
// sums their sizes, which ensure_tree reports at the end.
struct Generator {
    // A fixed non-zero seed, so every generation draws the same sequence and makes the same tree;
    // a zero state would stay zero under the shift-and-xor steps in next.
    std::uint64_t state = 0x2545F4914F6CDD1Dull;
    std::uint64_t files = 0;
    std::uint64_t bytes_written = 0;
    std::vector<char> bytes;

    // Three shift-and-xor steps update the state and return it, so the order of calls into the
    // generator decides every size and byte of the tree.
    std::uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }

    // Fresh pseudo-random content of `size` bytes in `bytes`.
    void fill(std::size_t size) {
        bytes.resize(size);
        // Only whole 8-byte words are written: for size 4003 the loop covers bytes 0 to 3999, and
        // the last 3 keep what the buffer held before, or zero where resize grew it.
        for (std::size_t i = 0; i + 8 <= size; i += 8) {
            std::uint64_t v = next();
            std::memcpy(bytes.data() + i, &v, 8);
        }
    }

    void folder(const std::string& path) { fs::create_directories(path); }

    // Creates missing parent folders first, then loops because write may take fewer bytes than
    // asked; a failed open and a zero or failed write both throw.
    void write_file(const std::string& path, const char* data, std::size_t size) {
        folder(fs::path(path).parent_path());
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) throw std::runtime_error("cannot create " + path);
        for (std::size_t done = 0; done < size;) {
            ssize_t n = write(fd, data + done, size - done);
            if (n <= 0) throw std::runtime_error("cannot write " + path);
            done += static_cast<std::size_t>(n);
        }
        close(fd);
        ++files;
        bytes_written += size;
    }

    void file(const std::string& path, std::size_t size) {
        fill(size);
        write_file(path, bytes.data(), size);
    }

    // A draw of 0 to 99 picks the band: below 15 gives an empty file, 15 to 94 a size below 4000,
    // and 95 and up a size below 16384, so about 15% empty, 80% small and 5% larger.
    std::size_t small_size() {
        auto r = next() % 100;
        if (r < 15) return 0;
        if (r < 95) return next() % 4000;
        return next() % 16384;
    }
};

// The space map's part: package-folder fan-outs, a folder of 20,000 entries, hard links, a
// deep chain, links that are not followed and a sparse file.
void generate_map(Generator& g, const std::string& map) {
    // There are 4 apps of 1000 packages, and each package holds 3 top files, 10 under lib and 3
    // dependencies of 5 files: 28 files a package, 112,000 in all.
    for (int app = 0; app < 4; ++app) {
        for (int pkg = 0; pkg < 1000; ++pkg) {
            std::string base = fmt::format("{}/apps/app-{}/node_modules/pkg-{}", map, app, pkg);
            for (auto name : {"package.json", "index.js", "README.md"}) g.file(base + "/" + name, g.small_size());
            for (int f = 0; f < 10; ++f) g.file(fmt::format("{}/lib/f{}.js", base, f), g.small_size());
            for (int dep = 0; dep < 3; ++dep) {
                std::string inner = fmt::format("{}/node_modules/dep-{}", base, dep);
                for (auto name : {"index.js", "package.json", "lib/a.js", "lib/b.js", "lib/c.js"})
                    g.file(inner + "/" + name, g.small_size());
            }
        }
    }
    // The 19,000 files plus the 1,000 folders make the folder of 20,000 entries; the +1 keeps
    // every file here non-empty.
    for (int f = 0; f < 19'000; ++f) g.file(fmt::format("{}/wide/f-{}", map, f), g.small_size() + 1);
    for (int d = 0; d < 1'000; ++d) g.file(fmt::format("{}/wide/d-{}/inner", map, d), g.small_size());
    for (int f = 0; f < 3000; ++f) {
        std::string stored = fmt::format("{}/store/s-{}", map, f);
        g.file(stored, g.small_size());
        g.folder(map + "/linked");
        // Each store file gets a second name under linked, so the same inode shows up twice in the
        // map.
        if (link(stored.c_str(), fmt::format("{}/linked/l-{}", map, f).c_str()) != 0) throw std::runtime_error("link");
    }
    std::string deep = map + "/deep";
    // Each level adds one /d and a file, so the last file sits 300 folders below deep.
    for (int level = 0; level < 300; ++level) {
        deep += "/d";
        g.file(deep + "/f", g.small_size());
    }
    g.folder(map + "/links");
    // Every link points at apps, so a walker that followed them would count that whole fan-out 50
    // more times.
    for (int l = 0; l < 50; ++l) fs::create_directory_symlink(map + "/apps", fmt::format("{}/links/l-{}", map, l));
    int sparse = open((map + "/sparse.img").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Writing one byte at offset 2^30 - 1 gives a file 1 GiB long with almost nothing allocated,
    // so its apparent and allocated sizes differ widely.
    if (sparse < 0 || pwrite(sparse, "x", 1, (1ll << 30) - 1) != 1) throw std::runtime_error("sparse.img");
    close(sparse);
}

// The finder's part: a home with the seven folders holding duplicate sets of 1 to 6 MB,
// same-size files that differ near their start or their end, small files, folders deeper
// than the finder looks and a package it does not enter.
void generate_home(Generator& g, const std::string& home) {
    const auto& roots = scan::duplicates::ROOTS;
    // There are 40 sets of 1,000,000 to 5,999,999 bytes. Even sets get 2 copies and odd sets 3,
    // spread over the roots by (set + copy*3) % roots.size(), and copy 1 goes one folder deeper
    // under sub/.
    for (int set = 0; set < 40; ++set) {
        std::size_t size = 1'000'000 + g.next() % 5'000'000;
        g.fill(size);
        std::vector<char> content = g.bytes;
        int copies = 2 + set % 2;
        for (int copy = 0; copy < copies; ++copy) {
            std::string root(roots[(set + copy * 3) % roots.size()]);
            g.write_file(fmt::format("{}/{}/set-{}/{}copy-{}.bin", home, root, set, copy % 2 ? "sub/" : "", copy),
                         content.data(), size);
        }
    }
    for (int pair = 0; pair < 30; ++pair) {
        // Sizes step by 4096 per pair, so no two pairs share a size and each pair forms a
        // same-size bucket of its own.
        std::size_t size = 2'000'000 + static_cast<std::size_t>(pair) * 4096;
        g.fill(size);
        std::vector<char> content = g.bytes;
        for (int side = 0; side < 2; ++side) {
            // The flips add up on one buffer. For an even pair, side 0 flips byte 0 and side 1
            // also flips byte 1, so the two files differ at byte 1. For odd pair 3, of 2,012,288
            // bytes, they differ at byte 2,012,286.
            content[pair % 2 ? size - 1 - side : static_cast<std::size_t>(side)] ^= 0x5a;
            std::string root(roots[(pair + side) % roots.size()]);
            g.write_file(fmt::format("{}/{}/pair-{}/side-{}.dat", home, root, pair, side), content.data(), size);
        }
    }
    for (int f = 0; f < 20'000; ++f) {
        std::string root(roots[f % roots.size()]);
        // The 20,000 small files cycle over the roots across 50 by 7 subfolders, so the finder
        // walks many folders full of files far below the size it compares.
        g.file(fmt::format("{}/{}/notes/{}/{}/n-{}.txt", home, root, f % 50, f % 7, f), g.small_size());
    }
    // These are 20 files of one size, 1,200,000 bytes, with different content, six folders down in
    // Documents.
    for (int f = 0; f < 20; ++f) g.file(fmt::format("{}/Documents/a/b/c/d/e/f/deep-{}.bin", home, f), 1'200'000);
    for (int f = 0; f < 20; ++f)
        g.file(fmt::format("{}/Pictures/Photos Library.photoslibrary/originals/p-{}.heic", home, f), 1'100'000);
}

void ensure_tree(const std::string& root) {
    // A stamp means a finished tree from an earlier run, which is reused as it stands; otherwise
    // anything already there is removed first, so no leftovers from an interrupted run mix in.
    if (fs::exists(root + "/" + std::string(STAMP))) {
        fmt::print("tree: reusing {}\n", root);
        return;
    }
    fs::remove_all(root);
    fs::create_directories(root);
    auto start = std::chrono::steady_clock::now();
    Generator g;
    generate_map(g, root + "/map");
    generate_home(g, root + "/home");
    sync();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // The stamp is created only after the whole tree is written and synced, marking it complete.
    int stamp = open((root + "/" + std::string(STAMP)).c_str(), O_WRONLY | O_CREAT, 0644);
    close(stamp);
    fmt::print("tree: generated {} files, {:.0f} MB written, in {:.1f} s at {}\n", g.files, g.bytes_written / 1e6,
               took.count(), root);
}

// Reads the folder and takes each entry's status once, without following links.
std::uint64_t status_calls(const std::string& folder) {
    // The block total is returned so the optimizer cannot drop the status calls; a folder that
    // cannot be opened throws.
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + folder);
    std::uint64_t blocks = 0;
    std::vector<char> buffer;
    {
        platform::FolderReader reader(fd, buffer);
        std::string_view name;
        platform::EntryType type;
        struct stat status;
        while (reader.next(name, type)) {
            // AT_SYMLINK_NOFOLLOW takes the status of the links themselves; an entry whose status
            // call fails adds no blocks.
            if (fstatat(fd, name.data(), &status, AT_SYMLINK_NOFOLLOW) == 0) blocks += status.st_blocks;
        }
    }
    close(fd);
    return blocks;
}

// The application handle the sizing thread talks to, here only counting its updates.
struct CountingApp : bench::HeadlessApp {
    std::uint64_t updates = 0;
    // Each update the sizing emits is counted, giving the benchmark a result that depends on them.
    void emit(std::string_view, const Json&) override { ++updates; }
};

// The files the finder reads whole: those above 999,999 bytes sharing their size.
std::vector<std::string> candidates(const std::vector<std::string>& roots) {
    std::vector<scan::duplicates::Collected> files;
    // Every root is collected into one list, which is then bucketed by size. Only files above
    // COMPARED_ABOVE in a bucket of two or more are kept: three 2,000,000-byte files all go in,
    // while a lone 3,000,000-byte file does not.
    for (const auto& root : roots) scan::duplicates::collect(root, 0, files);
    std::map<std::uint64_t, std::vector<std::string>> buckets;
    for (const auto& file : files) {
        if (file.size > scan::duplicates::COMPARED_ABOVE) buckets[file.size].push_back(file.path);
    }
    std::vector<std::string> out;
    for (const auto& [size, paths] : buckets) {
        if (paths.size() >= 2) out.insert(out.end(), paths.begin(), paths.end());
    }
    return out;
}

// The listing and its floor timed in turns, so that the machine's load falls on both alike:
// the median of each, in seconds.
std::pair<double, double> listing_beside_floor(const safety::tiers::Tiers& tiers, const std::string& folder) {
    // An odd count makes each median a single middle element, index 20 of 41 after sorting.
    constexpr int TURNS = 41;
    std::vector<double> listing, floor;
    auto seconds = [](auto&& work) {
        auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (int turn = 0; turn < TURNS; ++turn) {
        listing.push_back(seconds([&] { benchmark::DoNotOptimize(scan::spacemap::quick_list(tiers, folder, clean::policy::locks)); }));
        floor.push_back(seconds([&] { benchmark::DoNotOptimize(status_calls(folder)); }));
    }
    std::sort(listing.begin(), listing.end());
    std::sort(floor.begin(), floor.end());
    return {listing[TURNS / 2], floor[TURNS / 2]};
}

// Each figure beside its goal: `value` must be at most `most`.
void goal(std::string_view figure, double value, std::string_view unit, double most, std::string_view goal_text) {
    // Prints met when value is at most most, and MISSED otherwise; the limit is inclusive, so a
    // ratio of exactly 1.20 meets a 1.2 goal.
    fmt::print("  {:<52} {:>8.2f} {:<3} goal {:<22} {}\n", figure, value, unit, goal_text, value <= most ? "met" : "MISSED");
}

void print_ratios(const Collector& collector, const std::string& own, const std::vector<Peer>& peers) {
    // Nothing is printed when the own figure is missing, and a peer without a figure is skipped. A
    // ratio above 1 means the peer took longer: 500 ms against 200 ms prints 2.50x.
    auto mine = collector.seconds.find(own);
    if (mine == collector.seconds.end()) return;
    fmt::print("\n{}: {:.0f} ms\n", own, mine->second * 1000);
    for (const auto& peer : peers) {
        auto found = collector.seconds.find(peer.label);
        if (found == collector.seconds.end()) continue;
        fmt::print("  {:<26} {:>7.0f} ms   {:.2f}x the time of {}\n", peer.label, found->second * 1000,
                   found->second / mine->second, own);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string root = bench::tree_from_arguments(argc, argv, QUVEL_BENCH_STORAGE_TREE);

    try {
        ensure_tree(root);
        const std::string map = root + "/map", wide = map + "/wide", home = root + "/home";
        // One Tiers object is built on the generated home with the other two arguments empty;
        // every listing and timed run below uses it.
        const safety::tiers::Tiers tiers(home, {}, {});
        const std::vector<std::string> roots = scan::duplicates::search_roots(home);
        // The candidate list is taken once here; the sha256sum floor hashes exactly these files,
        // so the finder is set against reading the same bytes.
        const std::vector<std::string> to_hash = candidates(roots);

        auto listing = scan::spacemap::quick_list(tiers, map, clean::policy::locks);
        auto wide_listing = scan::spacemap::quick_list(tiers, wide, clean::policy::locks);
        // Both listings must succeed before anything is timed; a failure ends the run through the
        // catch below with status 1.
        if (!listing || !wide_listing) throw std::runtime_error("the tree cannot be listed");
        fmt::print("space map: {} entries in {}, {} folders to measure; {} entries in {}\n",
                   listing->listing.entries.size(), map, listing->folders.size(),
                   wide_listing->listing.entries.size(), wide);
        auto report = scan::duplicates::scan_roots(roots);
        std::uint64_t candidate_bytes = 0;
        for (const auto& path : to_hash) candidate_bytes += std::filesystem::file_size(path);
        fmt::print("finder: {} groups, {} candidates read whole ({:.0f} MB), {:.0f} MB wasted\n", report.groups.size(),
                   to_hash.size(), candidate_bytes / 1e6, report.wasted_total / 1e6);

        // Peer labels are the names the collector records, and print_ratios looks each one up by
        // that label.
        std::vector<Peer> map_peers = {
            {"gdu -n", sysbin::Command{"/usr/bin/gdu", {"-n", "-p", map}}},
            {"gdu -n, one thread", sysbin::Command{"/usr/bin/gdu", {"-n", "-p", map}}, "1"},
            {"ncdu -o /dev/null", sysbin::Command{"/usr/bin/ncdu", {"-0", "-o", "/dev/null", map}}},
        };
        // sha256sum reads exactly the candidate files, the least that any finder hashing them must
        // do.
        sysbin::Command sha{"/usr/bin/sha256sum", to_hash};
        sysbin::Command jdupes{"/usr/bin/jdupes", {"-r", "-q"}};
        sysbin::Command fdupes{"/usr/bin/fdupes", {"-r", "-q"}};
        for (const auto& r : roots) {
            jdupes.arg(r);
            fdupes.arg(r);
        }
        std::vector<Peer> finder_peers = {
            {"sha256sum (the floor)", sha},
            {"jdupes -r", jdupes, nullptr, true},
            {"fdupes -r", fdupes, nullptr, true},
        };
        // Warm the cache with every walker once.
        for (const auto& peer : map_peers) must_run(peer.command);
        for (const auto& peer : finder_peers) must_run(peer.command, peer.any_status);

        // tiers is captured by reference and the path by copy. tiers and roots live in the try
        // block until after RunSpecifiedBenchmarks, so the references hold while the benchmarks
        // run.
        benchmark::RegisterBenchmark("space map listing", [&tiers, wide](benchmark::State& state) {
            for (auto _ : state) benchmark::DoNotOptimize(scan::spacemap::quick_list(tiers, wide, clean::policy::locks));
        })->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);
        // What no listing can go below: one status call per entry, nothing else.
        benchmark::RegisterBenchmark("status calls alone", [wide](benchmark::State& state) {
            for (auto _ : state) benchmark::DoNotOptimize(status_calls(wide));
        })->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("space map sizing", [&tiers, map](benchmark::State& state) {
            for (auto _ : state) {
                // A new app and a new listing are made each iteration, so the sizing time includes
                // listing map, and the counter starts at zero.
                CountingApp app;
                auto listed = scan::spacemap::quick_list(tiers, map, clean::policy::locks);
                scan::spacemap::measure_folders(app, listed->folders);
                benchmark::DoNotOptimize(app.updates);
            }
        })->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
        for (const auto& peer : map_peers) register_peer(peer, 3);
        benchmark::RegisterBenchmark("duplicate finder", [&roots](benchmark::State& state) {
            for (auto _ : state) benchmark::DoNotOptimize(scan::duplicates::scan_roots(roots));
        })->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
        for (const auto& peer : finder_peers) register_peer(peer, 3);

        Collector collector;
        benchmark::RunSpecifiedBenchmarks(&collector);
        benchmark::Shutdown();

        print_ratios(collector, "space map sizing", map_peers);
        print_ratios(collector, "duplicate finder", finder_peers);

        // These turns run after the benchmarks, with the cache they warmed. The listing goal uses
        // these medians, not the registered listing run.
        const auto [listed, bare] = listing_beside_floor(tiers, wide);
        fmt::print("\nspace map listing of {} entries, median of turns with its floor: {:.1f} ms; one status call per "
                   "entry and nothing else: {:.1f} ms\n",
                   wide_listing->listing.entries.size(), listed * 1000, bare * 1000);
        fmt::print("\ngoals:\n");
        goal("space map listing / one status call per entry", listed / bare, "x", 1.2, "<= 1.20x");
        auto finder = collector.seconds.find("duplicate finder");
        auto hashing = collector.seconds.find("sha256sum (the floor)");
        // The finder goal is printed only when both figures were recorded, which may not happen
        // when a benchmark filter leaves one out.
        if (finder != collector.seconds.end() && hashing != collector.seconds.end()) {
            goal("duplicate finder / sha256sum over the same candidates", finder->second / hashing->second, "x", 1.2,
                 "<= 1.20x");
        }
    } catch (const std::exception& error) {
        fmt::print(stderr, "storage_tools_bench: {}\n", error.what());
        return 1;
    }
    return 0;
}
