#pragma once
// The apps that hold the most memory, as the panel lists them: every process of an installed
// app merged into one row, each row naming the app's main process for its Quit.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace monitor {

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
