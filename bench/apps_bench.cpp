// The installed apps beside 150 ordinary ones, through this platform's defaults stand-in: the
// walk of the application folders alone, the reading of every app's identifier, the whole
// app scan, and the details (app_leftovers) of one app with the reading the scan kept. Each
// on a home of 150 ordinary apps (110 at the top of ~/Applications, 20 in Utilities, 20 in
// makers' folders, each with four leftovers) and on the same home with five hostile bundles
// more: three Info lists whose identifier is a megabyte long, two whose identifier prints as
// close to forty megabytes. Beside them, the tool alone: one read of each kind of hostile
// identifier, as the listing runs it. The tool spends its own time building a value's print
// before it writes a byte (about a second for the loud ones, bounded by its processor limit);
// that time is the tool's. The goal: the walk and the details of the hostile home within 1.25x
// of the ordinary one, the listing and the scan within 1.25x of the ordinary one plus what the
// tool alone takes for the five hostile bundles, and the details no more than a tenth of a
// reading. The peak resident size is printed after each home. The homes stay in build-bench
// for the next run.
//     scripts/bench apps [HOME_FOLDER] [benchmark flags]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <ftw.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_common.h"
#include "support/binary_plist.h"
#include "safety/tiers.h"
#include "uninstall/app_folders.h"
#include "uninstall/apps.h"
#include "uninstall/installed.h"
#include "uninstall/spotlight.h"
#include "uninstall/uninstall.h"

#ifndef QUVEL_BENCH_APPS_HOME
#define QUVEL_BENCH_APPS_HOME "build-bench/apps-bench-home"
#endif

namespace {

namespace stdfs = std::filesystem;

constexpr int ORDINARY = 150;
constexpr double GOAL = 1.25;
constexpr double DETAILS_GOAL = 0.10;

struct NoEvents : bench::HeadlessApp {
    void emit(std::string_view, const Json&) override {}
};

void write(const stdfs::path& path, const std::string& bytes) {
    stdfs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string xml_info(const std::string& id) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "<key>CFBundleIdentifier</key>\n<string>" + id + "</string>\n"
           "<key>CFBundleIconFile</key>\n<string>AppIcon</string>\n</dict>\n</plist>\n";
}

void make_bundle(const stdfs::path& bundle, const std::string& info) {
    write(bundle / "Contents/Info.plist", info);
    write(bundle / "Contents/MacOS" / bundle.stem(), std::string(65536, 'x'));
    write(bundle / "Contents/Resources/AppIcon.icns", std::string(4096, 'i'));
}

std::string folder_of(int i) {
    if (i < 110) return "Applications";
    if (i < 130) return "Applications/Utilities";
    return fmt::format("Applications/Maker {}", i % 4);
}

// Times of a day ago: a reading is trusted only when what it read has settled.
int age(const char* path, const struct stat*, int, struct FTW*) {
    timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 86400;
    times[1] = times[0];
    utimensat(AT_FDCWD, path, times, AT_SYMLINK_NOFOLLOW);
    return 0;
}

void make_home(const stdfs::path& home, bool hostile) {
    if (stdfs::exists(home / ".made")) return;
    stdfs::remove_all(home);
    for (int i = 0; i < ORDINARY; ++i) {
        const std::string id = fmt::format("com.bench.app{}", i);
        const std::string name = fmt::format("App {}", i);
        make_bundle(home / folder_of(i) / (name + ".app"), xml_info(id));
        write(home / "Library/Caches" / id / "blob", std::string(16384, 'c'));
        write(home / "Library/Preferences" / (id + ".plist"), xml_info(id));
        write(home / "Library/Application Support" / name / "data", std::string(8192, 'd'));
        write(home / "Library/LaunchAgents" / (id + ".helper.plist"), xml_info(id));
    }
    if (hostile) {
        using support::binary_plist::one_string;
        for (int i = 0; i < 3; ++i)
            make_bundle(home / fmt::format("Applications/Huge {}.app", i), one_string("CFBundleIdentifier", 1 << 20, 'a'));
        for (int i = 0; i < 2; ++i)
            make_bundle(home / fmt::format("Applications/Loud {}.app", i),
                        one_string("CFBundleIdentifier", 1 << 20, '\x01', 6));
    }
    nftw(home.c_str(), age, 32, FTW_PHYS);
    write(home / ".made", "");
}

long peak_megabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

void register_home(const std::string& label, const std::string& home) {
    const safety::tiers::Tiers tiers(home, {}, {});
    const auto roots = uninstall::installed::default_roots(tiers);
    const std::string unrelated = home + "/Applications/App 7.app";
    auto timed = [](benchmark::internal::Benchmark* b) { b->UseRealTime()->Unit(benchmark::kMillisecond); };
    timed(benchmark::RegisterBenchmark(("walk/" + label).c_str(), [roots](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(uninstall::app_folders::find(roots));
    }));
    timed(benchmark::RegisterBenchmark(("listing/" + label).c_str(), [roots](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(uninstall::installed::list(roots));
    })->Iterations(5));
    timed(benchmark::RegisterBenchmark(("scan/" + label).c_str(), [tiers, roots](benchmark::State& state) {
        NoEvents app;
        for (auto _ : state) uninstall::apps::scan(app, tiers, roots);
    })->Iterations(3));
    timed(benchmark::RegisterBenchmark(("details/" + label).c_str(), [tiers, roots, unrelated](benchmark::State& state) {
        uninstall::installed::list(roots);  // the reading a listing keeps
        for (auto _ : state) benchmark::DoNotOptimize(uninstall::app_leftovers(tiers, unrelated));
    }));
    benchmark::RegisterBenchmark(("peak/" + label).c_str(), [label](benchmark::State& state) {
        for (auto _ : state) {
        }
        fmt::print("peak resident size after the {} home: {} MB\n", label, peak_megabytes());
    })->Iterations(1);
}

void register_tool(const std::string& hostile) {
    for (const char* kind : {"Huge", "Loud"}) {
        const std::string app = fmt::format("{}/Applications/{} 0.app", hostile, kind);
        benchmark::RegisterBenchmark(fmt::format("tool/{}", kind).c_str(), [app](benchmark::State& state) {
            for (auto _ : state) benchmark::DoNotOptimize(uninstall::spotlight::info_bundle_id(app));
        })->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
    }
}

double seconds_of(const bench::Collector& collected, const std::string& name) {
    auto found = collected.seconds.find(name);
    return found == collected.seconds.end() ? -1 : found->second;
}

// `over` against `limit` times `under` plus `allowance` seconds.
void goal(const bench::Collector& collected, const std::string& figure, double limit, const std::string& over,
          const std::string& under, double allowance = 0) {
    const double a = seconds_of(collected, over), b = seconds_of(collected, under);
    if (a < 0 || b <= 0 || allowance < 0) return;
    const double ratio = (a - allowance) / b;
    fmt::print("  {:<56} {:>8.1f} / {:>8.1f} ms{}: {:.2f}x  goal at most {:.2f}x  {}\n", figure, a * 1000, b * 1000,
               allowance > 0 ? fmt::format(" less the tool's {:.1f} ms", allowance * 1000) : "", ratio, limit,
               ratio <= limit ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
    const stdfs::path base = bench::tree_from_arguments(argc, argv, QUVEL_BENCH_APPS_HOME);
    const std::string ordinary = (base / "ordinary").string(), hostile = (base / "hostile").string();
    make_home(ordinary, false);
    make_home(hostile, true);
    const auto found = uninstall::app_folders::find(std::vector<std::string>{hostile + "/Applications"});
    fmt::print("apps found: {} on the hostile home (bundles down to {} folders below a root, at most {} names a root)\n",
               found.bundles.size(), uninstall::app_folders::DEEPEST_FOLDER + 1, uninstall::app_folders::MOST_NAMES);
    register_home("ordinary", ordinary);
    register_home("hostile", hostile);
    register_tool(hostile);
    bench::Collector collected;
    benchmark::RunSpecifiedBenchmarks(&collected);
    benchmark::Shutdown();
    fmt::print("\ngoals:\n");
    const double huge = seconds_of(collected, "tool/Huge"), loud = seconds_of(collected, "tool/Loud");
    const double tool = huge < 0 || loud < 0 ? -1 : 3 * huge + 2 * loud;
    for (const char* figure : {"walk", "listing", "scan", "details"}) {
        const bool reads = figure == std::string_view("listing") || figure == std::string_view("scan");
        goal(collected, fmt::format("{}: hostile home per ordinary home", figure), GOAL, fmt::format("{}/hostile", figure),
             fmt::format("{}/ordinary", figure), reads ? tool : 0);
    }
    goal(collected, "details per listing, hostile home", DETAILS_GOAL, "details/hostile", "listing/hostile");
    return 0;
}
