/*
 * Measures nine home folders with du and splits the volume's total into display categories.
 * start_breakdown gathers the home folder and disk figures on a detached thread and emits what
 * measure returns. measure sizes the folders in order, adds them with saturating sums, and derives
 * system data and apps as differences that floor at zero.
 */
#include "scan/tools/breakdown.h"

#include <sys/stat.h>

#include <array>
#include <string>

#include "core/json_fields.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "core/text.h"
#include "core/threads.h"
#include "platform/home.h"
#include "stats/disk.h"
#include "stats/tool_output.h"
#include "sysbin.h"

namespace scan::breakdown {
namespace {

// Measured one after another in this order.
constexpr std::array<std::string_view, 9> FOLDERS = {
    "Pictures", "Movies", "Documents", "Desktop", "Downloads", "Music", "Library/Caches", "Library/Logs", "Library"};

constexpr auto add = numbers::saturating_sum;
// Subtraction floored at 0, so a larger second value gives 0 instead of wrapping around.
std::uint64_t less(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

}  // namespace

void to_json(Json& out, const Breakdown& breakdown) {
    static const json::Fields<Breakdown> fields{"Breakdown", {
        {"photos", &Breakdown::photos},
        {"documents", &Breakdown::documents},
        {"caches_logs", &Breakdown::caches_logs},
        {"system_data", &Breakdown::system_data},
        {"apps_system", &Breakdown::apps_system},
        {"free", &Breakdown::free},
        {"total", &Breakdown::total},
    }};
    out = json::write(fields, breakdown);
}

std::uint64_t first_figure(std::string_view output) {
    auto kibibytes = numbers::unsigned_number(text::take_word(output));
    // For example, output "2048\t/path" gives 2048 KiB, which is 2097152 bytes; a first word that
    // is not a number gives 0.
    return numbers::saturating_product(kibibytes.value_or(0), 1024);
}

std::uint64_t dir_size(std::string_view path) {
    if (paths::has_nul(path)) return 0;
    std::string text(path);
    struct stat status;
    // A path that cannot be stat'ed gives 0 without starting du.
    if (stat(text.c_str(), &status) != 0) return 0;
    // The tool fails on sub-folders it may not read; the total of the rest still counts.
    return first_figure(stats::tool_output(sysbin::cmd("du").arg("-sk").arg(text), DU_LIMIT));
}

Breakdown measure(std::string_view home, std::uint64_t total, std::uint64_t free) {
    std::array<std::uint64_t, FOLDERS.size()> size{};
    // Without a home folder the names would be looked up in whatever folder the process runs in.
    if (paths::is_absolute(home)) {
        for (std::size_t i = 0; i < FOLDERS.size(); ++i) size[i] = dir_size(paths::join(home, FOLDERS[i]));
    }
    // The values are unpacked in FOLDERS' order, so any change to that array must be matched here.
    auto [pictures, movies, documents, desktop, downloads, music, caches, logs, library] = size;
    Breakdown out;
    out.photos = add(pictures, movies);
    out.documents = add(add(add(documents, desktop), downloads), music);
    out.caches_logs = add(caches, logs);
    // Library includes Caches and Logs, so they are taken out; for example, a 10 GB Library with 3
    // GB of caches and logs leaves 7 GB.
    out.system_data = less(library, out.caches_logs);
    std::uint64_t counted = add(add(add(add(out.photos, out.documents), out.caches_logs), out.system_data), free);
    // This is whatever the volume holds beyond the counted kinds and free space. For example, a
    // total of 500 with 320 counted gives 180, and a count above the total gives 0.
    out.apps_system = less(total, counted);
    out.free = free;
    out.total = total;
    return out;
}

void start_breakdown(shell::App& app) {
    threads::spawn_detached([&app] {
        std::string home = platform::home_folder().value_or("");
        stats::DiskStats disk = stats::disk_stats();
        app.emit(EVENT, Json(measure(home, disk.total_bytes, disk.free_bytes)));
    });
}

}  // namespace scan::breakdown
