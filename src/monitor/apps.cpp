/*
 * Turns a ps memory listing into the panel's app rows. app_row keeps only processes inside a
 * bundle within a known application folder, and never this program's own. Rows with the same app
 * name merge: their memory is summed, and better_main picks which program stands for the app.
 * After a stable sort by memory, eight remain. top_apps then reads each chosen main process again
 * for its start time and whether a Quit may be offered.
 */
#include "monitor/apps.h"

#include <algorithm>
#include <array>

#include "core/json_fields.h"
#include "core/numbers.h"
#include "core/text.h"
#include "monitor/process_groups.h"
#include "monitor/readings.h"
#include "platform/home.h"
#include "stats/tool_output.h"
#include "sysbin.h"

namespace monitor {
namespace {

constexpr std::size_t TOP_APPS = 8;
constexpr std::string_view APP_IN_PATH = ".app/";

// Where an app must be installed for the panel to list it; the user's own Applications
// folder counts too.
constexpr std::array<std::string_view, 4> APP_FOLDERS = {
    "/Applications/", "/System/Applications/", "/System/Library/CoreServices/", "/Developer/Applications/"};

// The name of the first path component that ends in ".app", every trailing ".app" removed.
std::optional<std::string_view> app_folder_name(std::string_view path) {
    // For "/Applications/Foo.app/Contents/MacOS/Foo" the parts are "", "Applications", "Foo.app",
    // giving "Foo". "X.app.app" gives "X".
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        // Only the first match counts, so a helper app nested inside a bundle is named after the
        // outer app.
        if (part.ends_with(".app")) {
            while (part.ends_with(".app")) part.remove_suffix(4);
            return part;
        }
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return std::nullopt;
}

// Prefix match: every folder here, like user_apps, ends in a slash, so a sibling such as
// "/ApplicationsX/" is not taken.
bool in_app_folder(std::string_view path, const std::optional<std::string>& user_apps) {
    for (auto folder : APP_FOLDERS) {
        if (path.starts_with(folder)) return true;
    }
    return user_apps && path.starts_with(*user_apps);
}

// "  PID    RSS COMM": pid, resident kibibytes and the executable's path, padded with blanks.
std::optional<MemApp> app_row(std::string_view line, const std::optional<std::string>& user_apps) {
    // The path is the whole trimmed rest of the line, so paths with spaces survive.
    auto pid_text = text::take_word(line);
    auto rss_text = text::take_word(line);
    std::string_view path = text::trim(line);
    if (pid_text.empty() || rss_text.empty() || path.empty()) return std::nullopt;
    auto name = app_folder_name(path);
    // OWN_APP is compared with the bundle's name, so this program's own processes drop out.
    if (!name || !in_app_folder(path, user_apps) || *name == OWN_APP) return std::nullopt;
    auto pid = numbers::int32_number(pid_text);
    auto kibibytes = numbers::unsigned_number(rss_text);
    if (!pid || !kibibytes) return std::nullopt;
    MemApp app;
    app.pid = *pid;
    app.name = std::string(*name);
    // Kibibytes become bytes without wrapping: the product saturates.
    app.mem_bytes = numbers::saturating_product(*kibibytes, 1024);
    app.bundle = bundle_of(path);
    app.executable = std::string(path);
    return app;
}

// Without a slash, rfind gives npos, and npos + 1 wraps to 0, so the whole path is returned.
std::string_view file_name(std::string_view path) { return path.substr(path.rfind('/') + 1); }

// Whether the row's program should stand for the app: a main program where none was found
// yet, or one named after the app where the one found was not.
bool better_main(const MemApp& app, bool found, std::string_view path) {
    // Example: the first main program found is "FooHelper" in Foo.app; a later "Foo" replaces it.
    // After that, nothing replaces "Foo".
    if (!main_program_of(app.bundle, path)) return false;
    return !found || (file_name(app.executable) != app.name && file_name(path) == app.name);
}

}  // namespace

void to_json(Json& out, const MemApp& app) {
    static const json::Fields<MemApp> fields{"MemApp", {
        {"pid", &MemApp::pid},
        {"name", &MemApp::name},
        {"mem_bytes", &MemApp::mem_bytes},
        {"bundle", &MemApp::bundle, json::path},  // the page asks for its icon with it
        {"start_time", &MemApp::start_time},
        {"executable", &MemApp::executable},
        {"quittable", &MemApp::quittable},
    }};
    out = json::write(fields, app);
}

// "/Applications/Safari.app/Contents/MacOS/Safari" has head "/Applications/Safari", giving
// "Safari". "/usr/bin/ssh" has no ".app/" and gives "ssh".
std::string app_name(std::string_view path) {
    auto app = path.find(APP_IN_PATH);
    std::string_view head = app == std::string_view::npos ? path : path.substr(0, app);
    auto slash = head.rfind('/');
    return std::string(slash == std::string_view::npos ? head : head.substr(slash + 1));
}

std::string bundle_of(std::string_view path) {
    auto app = path.find(APP_IN_PATH);
    if (app == std::string_view::npos) return {};
    // Cutting at size - 1 keeps ".app" but drops its slash: "/Applications/Safari.app".
    return std::string(path.substr(0, app + APP_IN_PATH.size() - 1));
}

std::vector<MemApp> top_apps() {
    // ps's "m" orders rows by memory, which decides which process of an app is seen first.
    std::string output = stats::tool_output(sysbin::cmd("ps").arg("axm").arg("-o").arg("pid,rss,comm"), READING_LIMIT);
    auto home = platform::home_folder();
    std::optional<std::string> user_apps;
    // Without a home folder, only the system's application folders count.
    if (home) user_apps = text::lossy(*home) + "/Applications/";
    auto apps = top_apps_from(output, user_apps);
    // One asker serves every row, so each parent is read at most once during this listing.
    auto asker = this_program_for_a_listing();
    for (auto& app : apps) {
        // An app with no main program listed keeps start time 0 and no Quit.
        if (app.executable.empty()) continue;
        auto listed = listed_process(app.pid, app.executable, asker);
        app.start_time = listed.identity.start_time;
        app.quittable = listed.quittable;
    }
    return apps;
}

std::vector<MemApp> top_apps_from(std::string_view output, const std::optional<std::string>& user_apps) {
    std::vector<MemApp> apps;
    // Parallel to apps, index for index: whether that row's executable is a main program.
    std::vector<bool> main_found;
    auto rows = text::lines(output);
    // Starting at 1 skips ps's header line.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        auto app = app_row(rows[i], user_apps);
        if (!app) continue;
        // Rows merge by name alone, so two bundles with the same folder name become one row.
        auto same = std::find_if(apps.begin(), apps.end(), [&](const MemApp& seen) { return seen.name == app->name; });
        if (same == apps.end()) {
            bool main = main_program_of(app->bundle, app->executable);
            // A first process that is not the main program keeps its pid but gets no Quit target
            // until a main program appears.
            if (!main) app->executable.clear();
            apps.push_back(std::move(*app));
            main_found.push_back(main);
            continue;
        }
        same->mem_bytes = numbers::saturating_sum(same->mem_bytes, app->mem_bytes);
        auto found = main_found.begin() + (same - apps.begin());
        if (better_main(*same, *found, app->executable)) {
            same->pid = app->pid;
            same->executable = std::move(app->executable);
            *found = true;
        }
    }
    // The stable sort keeps equal sizes in first-appearance order. Cutting to eight comes after
    // merging, so each sum includes every process of its app.
    std::stable_sort(apps.begin(), apps.end(),
                     [](const MemApp& a, const MemApp& b) { return a.mem_bytes > b.mem_bytes; });
    if (apps.size() > TOP_APPS) apps.resize(TOP_APPS);
    return apps;
}

}  // namespace monitor
