// Include direction: no source includes a header of a higher layer.
//
// The layers, highest first (a file may include its own layer and those below it):
//   program    src/main.cpp, src/run.{h,cpp}, standin/, tools/: the composition roots, the
//              only files that pick the GTK shell and put the command table into it
//   shell      src/shell/ and src/shell/gtk/, the window layer, except its interface below
//   commands   src/commands/: the table names every feature and lib's window helpers
//   lib        src/lib/: start-up's hooks, the application context, windows and web pages
//   features, in six ranks; the features of one rank stand side by side and include none of
//   each other:
//     menubar (src/menubar/: the panel, its click and its quick clean), uninstall, explain:
//              what the user starts by hand, on the cleaning routes and the tiers; explain
//              sits here because only the command table asks for it
//     clean    src/clean/: every route that removes, moves or empties
//     storage tools  src/scan/tools/: the space map, breakdown, duplicates, documents,
//              screenshots and their thumbnails, system assets, app icons; they only look
//     scan     the rest of src/scan/: the sixteen sources, the scan that runs them, the
//              access probe, the snapshots; they only look
//     safety, monitor (src/monitor/: the system figures and actions), update
//     settings, stats (src/stats/: disk, device and swap figures): what the tiers, the
//              monitor and the breakdown read
//   interface  src/shell/app.h, config.h, assets.h: the application handle every feature is
//              given, what start-up registers with a shell, the embedded files; toolkit-free
//   fs         src/fs/, sysbin (src/sysbin*) and src/scripts.{h,cpp}: the file-tree machinery,
//              the tool registry and the AppleScript programs handed to one of its tools
//   platform   src/platform/
//   core       src/core/
// The page (ui/) sits above them all and reaches the shell only through the bridge.
// Besides the order: the shell knows no feature, lib or command (it only carries JSON);
// nothing under scan/ includes clean/, the storage tools included; the scan sources never
// include the storage tools built on them; and within the program only the GTK shell
// includes the toolkit (a stand-in is a program of its own and may use its image library).
// A file under src/ that no layer names fails the test until it is given one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Layer {
    const char* name;
    int rank;
};

constexpr Layer PROGRAM{"program", 14}, SHELL{"shell", 13}, COMMANDS{"commands", 12}, LIB{"lib", 11},
    MENUBAR{"menubar", 10}, UNINSTALL{"uninstall", 10}, EXPLAIN{"explain", 10}, CLEAN{"clean", 9},
    TOOLS{"storage tools", 8}, SCAN{"scan", 7}, SAFETY{"safety", 6}, MONITOR{"monitor", 6}, UPDATE{"update", 6},
    SETTINGS{"settings", 5}, STATS{"stats", 5}, INTERFACE{"interface", 4}, FS{"fs/sysbin", 3},
    PLATFORM{"platform", 2}, CORE{"core", 1}, UNPLACED{"no layer", 0};

bool is_feature(Layer layer) { return layer.rank >= STATS.rank && layer.rank <= MENUBAR.rank; }

// `path` is relative to the repository: "src/scan/caches.cpp".
Layer layer_of(const std::string& path) {
    auto under = [&](const char* prefix) { return path.starts_with(prefix); };
    if (path == "src/main.cpp" || under("src/run.") || under("standin/") || under("tools/")) return PROGRAM;
    if (path == "src/shell/app.h" || path == "src/shell/config.h" || path == "src/shell/assets.h") return INTERFACE;
    // More specific folders first: the storage tools inside scan/.
    static const std::pair<const char*, Layer> PLACES[] = {
        {"src/shell/", SHELL}, {"src/commands/", COMMANDS}, {"src/lib/", LIB},
        {"src/menubar/", MENUBAR}, {"src/monitor/", MONITOR}, {"src/uninstall/", UNINSTALL},
        {"src/explain.", EXPLAIN},
        {"src/clean/", CLEAN}, {"src/scan/tools/", TOOLS}, {"src/scan/", SCAN},
        {"src/safety/", SAFETY}, {"src/update/", UPDATE}, {"src/settings.", SETTINGS}, {"src/stats/", STATS},
        {"src/fs/", FS}, {"src/sysbin", FS}, {"src/scripts.", FS}, {"src/platform/", PLATFORM}, {"src/core/", CORE},
    };
    for (const auto& [prefix, layer] : PLACES) {
        if (under(prefix)) return layer;
    }
    return UNPLACED;
}

struct Include {
    std::string from;  // repository-relative
    std::string to;    // repository-relative, as resolved
    std::string text;  // as written
    bool system = false;
};

// Quoted includes resolve beside the file first, then under src/ (the include root).
std::vector<Include> includes_of(const fs::path& root, const std::string& relative) {
    static const std::regex INCLUDE(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
    std::vector<Include> found;
    std::ifstream in(root / relative);
    for (std::string line; std::getline(in, line);) {
        std::smatch match;
        if (!std::regex_search(line, match, INCLUDE)) continue;
        Include include{relative, "", match[2], match[1] == "<"};
        if (!include.system) {
            fs::path beside = fs::path(relative).parent_path() / include.text;
            include.to = fs::exists(root / beside) ? beside.lexically_normal().string() : "src/" + include.text;
        }
        found.push_back(include);
    }
    return found;
}

std::vector<std::string> sources(const fs::path& root) {
    std::vector<std::string> out;
    for (const char* top : {"src", "standin", "tools"}) {
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            auto ext = entry.path().extension();
            if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp" || ext == ".mm" || ext == ".in"))
                out.push_back(fs::relative(entry.path(), root).string());
        }
    }
    return out;
}

// Why `include` may not stand where it does; empty when it may.
std::string violation(const Include& include) {
    if (include.system) {
        static const std::regex TOOLKIT(R"(^(gtk|gdk|glib|gio|webkit2|jsc|libsoup)[-/.])");
        if (std::regex_search(include.text, TOOLKIT) && include.from.starts_with("src/") &&
            !include.from.starts_with("src/shell/gtk/"))
            return "only the GTK shell includes the toolkit";
        return "";
    }
    Layer from = layer_of(include.from), to = layer_of(include.to);
    if (from.rank == UNPLACED.rank || to.rank == UNPLACED.rank) return "";  // reported once per file
    if (include.from.starts_with("src/scan/tools/") && include.to.starts_with("src/clean/"))
        return "the storage tools only look: whatever removes lives in clean/";
    if (include.from.starts_with("src/scan/") && include.to.starts_with("src/clean/"))
        return "scan sources only look: whatever removes lives in clean/";
    if (from.rank == SCAN.rank && to.rank == TOOLS.rank)
        return "scan sources never include the storage tools built on them";
    if (from.rank == SHELL.rank && (to.rank == COMMANDS.rank || to.rank == LIB.rank || is_feature(to)))
        return std::string("the shell carries JSON and knows no ") + (is_feature(to) ? "features" : to.name);
    if (to.rank > from.rank) return std::string(from.name) + " may not include " + to.name;
    if (to.rank == from.rank && is_feature(from) && std::string_view(from.name) != to.name)
        return std::string(from.name) + " and " + to.name + " stand side by side: neither includes the other";
    return "";
}

TEST(Layers, NoSourceIncludesAHeaderOfAHigherLayer) {
    const fs::path root = QUVEL_SOURCE_DIR;
    for (const auto& file : sources(root)) {
        if (layer_of(file).rank == UNPLACED.rank)
            ADD_FAILURE() << file << " is in no layer: give its place a rank in layer_of";
        for (const auto& include : includes_of(root, file)) {
            if (auto why = violation(include); !why.empty())
                ADD_FAILURE() << include.from << " includes " << include.text << " (" << include.to << "): " << why;
        }
    }
}

TEST(Layers, TheMapPlacesEachKindOfFileAndNamesBothEnds) {
    struct Case {
        const char* from;
        const char* text;
        const char* expected;  // empty: allowed
    };
    const Case cases[] = {
        {"src/main.cpp", "run.h", ""},
        {"src/run.cpp", "shell/gtk/shell.h", ""},
        {"src/run.cpp", "commands/dispatch.h", ""},
        {"src/lib/setup.cpp", "commands/dispatch.h", "lib may not include commands"},
        {"src/lib/setup.cpp", "run.h", "lib may not include program"},
        {"src/lib/setup.cpp", "clean/auto_empty.h", ""},
        {"src/commands/table.cpp", "lib/windows.h", ""},
        {"src/commands/dispatch.h", "shell/app.h", ""},
        {"src/commands/dispatch.h", "shell/bridge.h", "commands may not include shell"},
        {"src/menubar/quick_clean.cpp", "clean/clean.h", ""},
        {"src/uninstall/uninstall.cpp", "clean/trasher.h", ""},
        {"src/explain.cpp", "safety/tiers.h", ""},
        {"src/uninstall/apps.cpp", "menubar/menubar.h", "uninstall and menubar stand side by side: neither includes the other"},
        {"src/clean/clean.cpp", "uninstall/uninstall.h", "clean may not include uninstall"},
        {"src/clean/clean.cpp", "explain.h", "clean may not include explain"},
        {"src/clean/clean.cpp", "scan/scan.h", ""},
        {"src/clean/contents.cpp", "scan/tools/spacemap.h", ""},
        {"src/scan/tools/thumbnails.cpp", "scan/tools/screenshots.h", ""},
        {"src/scan/tools/screenshots.cpp", "core/text.h", ""},
        {"src/scan/tools/breakdown.cpp", "stats/disk.h", ""},
        {"src/scan/tools/duplicates.cpp", "clean/removal.h", "the storage tools only look: whatever removes lives in clean/"},
        {"src/scan/snapshots.h", "clean/removal.h", "scan sources only look: whatever removes lives in clean/"},
        {"src/scan/caches.cpp", "scan/tools/spacemap.h", "scan sources never include the storage tools built on them"},
        {"src/scan/scan.h", "shell/app.h", ""},
        {"src/scan/caches.cpp", "safety/tiers.h", ""},
        {"src/scan/caches.cpp", "commands/dispatch.h", "scan may not include commands"},
        {"src/safety/tiers.cpp", "scan/scan.h", "safety may not include scan"},
        {"src/safety/tiers.cpp", "settings.h", ""},
        {"src/safety/tiers.cpp", "update/version.h", "safety and update stand side by side: neither includes the other"},
        {"src/monitor/actions.cpp", "scripts.h", ""},
        {"src/monitor/health.cpp", "stats/disk.h", ""},
        {"src/monitor/actions.cpp", "clean/trasher.h", "monitor may not include clean"},
        {"src/monitor/memory.cpp", "menubar/menubar.h", "monitor may not include menubar"},
        {"src/update/install.cpp", "scan/scan.h", "update may not include scan"},
        {"src/stats/disk.cpp", "monitor/memory.h", "stats may not include monitor"},
        {"src/settings.cpp", "safety/tiers.h", "settings may not include safety"},
        {"src/settings.cpp", "stats/disk.h", "settings and stats stand side by side: neither includes the other"},
        {"src/shell/gtk/shell.cpp", "settings.h", "the shell carries JSON and knows no features"},
        {"src/shell/gtk/shell.cpp", "lib/windows.h", "the shell carries JSON and knows no lib"},
        {"src/shell/gtk/shell.cpp", "sysbin.h", ""},
        {"src/stats/disk.cpp", "shell/app.h", ""},
        {"src/fs/walk.cpp", "shell/app.h", "fs/sysbin may not include interface"},
        {"src/sysbin.cpp", "platform/home.h", ""},
        {"src/scripts.cpp", "clean/clean.h", "fs/sysbin may not include clean"},
        {"src/platform/trash_linux.cpp", "sysbin.h", "platform may not include fs/sysbin"},
        {"src/core/json.cpp", "platform/home.h", "core may not include platform"},
        {"standin/osascript.cpp", "scripts.h", ""},
    };
    for (const auto& c : cases) {
        Include include{c.from, std::string("src/") + c.text, c.text};
        EXPECT_EQ(violation(include), c.expected) << c.from << " -> " << c.text;
    }
    EXPECT_EQ(violation({"src/scan/caches.cpp", "", "gtk/gtk.h", true}), "only the GTK shell includes the toolkit");
    EXPECT_EQ(violation({"src/shell/gtk/tray.cpp", "", "gtk/gtk.h", true}), "");
    EXPECT_EQ(layer_of("src/newfeature/thing.cpp").name, std::string("no layer"));
}

}  // namespace
