#pragma once
// The menu-bar panel's live figures: memory pressure, memory and CPU in use, and the apps
// that hold the most memory; with the small readers of system tools every monitor figure
// shares.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace monitor {

// Every reading runs on the main thread while the windows wait; a tool that hangs gives up
// its figure after this long.
inline constexpr std::chrono::milliseconds READING_LIMIT{2'000};

// The program's own bundle name: its app is never listed.
inline constexpr std::string_view OWN_APP = "Quvel";

struct MemApp {
    std::int32_t pid = 0;  // the app's main process, else the first of its processes listed
    std::string name;      // the bundle folder's name without ".app"
    std::uint64_t mem_bytes = 0;
    std::string bundle;  // through ".app"; empty when the path has none
    // Who the main process is, as listed: its Quit reaches that process or none.
    std::uint64_t start_time = 0;
    std::string executable;  // empty when no main process is listed
    bool quittable = false;

    bool operator==(const MemApp&) const = default;
};
void to_json(Json& out, const MemApp& app);

struct MemStats {
    std::string pressure = "normal";  // "normal", "elevated" or "high"
    std::uint32_t mem_used_pct = 0;
    std::uint32_t cpu_pct = 0;
    std::vector<MemApp> top_apps;  // at most 8, most memory first

    bool operator==(const MemStats&) const = default;
};
void to_json(Json& out, const MemStats& stats);

// Never fails: a figure that cannot be read is "normal", 0 or an empty list.
MemStats mem_stats();

// The pressure level from a fresh run of sysctl.
std::string pressure_level();
// Wired, active and compressed memory as a whole percentage of the physical memory, rounded
// down; 0 when either is unknown.
std::uint32_t mem_used_pct();

// kern.memorystatus_vm_pressure_level as a word: "4" is "high", "2" "elevated", anything
// else "normal".
std::string pressure_from(std::string_view output);

// `sysctl -n name` read as an unsigned decimal number.
std::optional<std::uint64_t> sysctl_num(std::string_view name);

// The figure of the first vm_stat line that begins with `label`, in bytes (pages times the
// page size the first line names, 4096 when it names none). Nothing when no line begins
// with the label or the first one that does holds no number.
std::optional<std::uint64_t> vm_stat_field(std::string_view text, std::string_view label);
// The same from a fresh run of vm_stat.
std::optional<std::uint64_t> vm_stat_bytes(std::string_view label);

// Wired, active and compressor-occupied memory, from one run of vm_stat; nothing when any
// of the three is missing.
std::optional<std::uint64_t> mem_used_bytes();

// The display name of a process's app ("Safari" for .../Safari.app/Contents/MacOS/Safari),
// else its executable's file name.
std::string app_name(std::string_view path);
// The app bundle's path through the first ".app"; empty when the path is in none.
std::string bundle_of(std::string_view path);

// The `ps` listing of apps by memory ("axm -o pid,rss,comm"), merged per app: only apps
// installed in the system's or the user's application folders, never this program itself;
// the eight largest, equal sizes in the order they first appeared. Each names its main
// process (the program directly in its bundle's Contents/MacOS, the one named after the
// bundle first), read again to tell whether Quvel may ask it to quit.
std::vector<MemApp> top_apps();
// The same from the listing's text, as listed: no start time is read and nothing is
// quittable. `user_apps` is the user's own application folder with its slash at the end.
std::vector<MemApp> top_apps_from(std::string_view output, const std::optional<std::string>& user_apps);

}  // namespace monitor
