// Include direction: no source includes a header of a higher layer.
//
// The layers, highest first (a file may include its own layer and those below it):
//   program   src/main.cpp, src/run.{h,cpp}, standin/, tools/: the composition roots, the
//             only files that pick the GTK shell and put the command table into it
//   shell     src/shell/ and src/shell/gtk/, the window layer, except its interface below
//   commands  src/commands/: the table names every feature and lib's window helpers
//   lib       src/lib/: start-up's hooks, the application context, windows and web pages
//   features  everything else under src/: safety, scan, clean, uninstall, menubar, stats,
//             update, settings, explain
//   interface src/shell/app.h, config.h, assets.h: the application handle every feature is
//             given, what start-up registers with a shell, the embedded files; toolkit-free
//   fs        src/fs/, sysbin (src/sysbin*) and src/scripts.{h,cpp}: the file-tree machinery,
//             the tool registry and the AppleScript programs handed to one of its tools
//   platform  src/platform/
//   core      src/core/
// The page (ui/) sits above them all and reaches the shell only through the bridge.
// Besides the order: the shell knows no feature, lib or command (it only carries JSON); scan
// sources only look, so nothing under scan/ includes clean/; and within the program only the
// GTK shell includes the toolkit (a stand-in is a program of its own and may use its image
// library).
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

constexpr Layer PROGRAM{"program", 8}, SHELL{"shell", 7}, COMMANDS{"commands", 6}, LIB{"lib", 5},
    FEATURES{"features", 4}, INTERFACE{"interface", 3}, FS{"fs/sysbin", 2}, PLATFORM{"platform", 1}, CORE{"core", 0};

// `path` is relative to the repository: "src/scan/caches.cpp".
Layer layer_of(const std::string& path) {
    auto under = [&](const char* folder) { return path.starts_with(folder); };
    if (path == "src/main.cpp" || under("src/run.") || under("standin/") || under("tools/"))
        return PROGRAM;
    if (path == "src/shell/app.h" || path == "src/shell/config.h" || path == "src/shell/assets.h") return INTERFACE;
    if (under("src/shell/")) return SHELL;
    if (under("src/commands/")) return COMMANDS;
    if (under("src/lib/")) return LIB;
    if (under("src/fs/") || under("src/sysbin") || under("src/scripts.")) return FS;
    if (under("src/platform/")) return PLATFORM;
    if (under("src/core/")) return CORE;
    return FEATURES;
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
    if (to.rank > from.rank) return std::string(from.name) + " may not include " + to.name;
    if (from.rank == SHELL.rank && (to.rank == COMMANDS.rank || to.rank == LIB.rank || to.rank == FEATURES.rank))
        return std::string("the shell carries JSON and knows no ") + to.name;
    if (include.from.starts_with("src/scan/") && include.to.starts_with("src/clean/"))
        return "scan sources only look: whatever removes lives in clean/";
    return "";
}

TEST(Layers, NoSourceIncludesAHeaderOfAHigherLayer) {
    const fs::path root = QUVEL_SOURCE_DIR;
    for (const auto& file : sources(root)) {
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
        {"src/commands/table.cpp", "lib/windows.h", ""},
        {"src/commands/dispatch.h", "shell/app.h", ""},
        {"src/commands/dispatch.h", "shell/bridge.h", "commands may not include shell"},
        {"src/scan/scan.h", "shell/app.h", ""},
        {"src/scan/caches.cpp", "commands/dispatch.h", "features may not include commands"},
        {"src/scan/snapshots.h", "clean/removal.h", "scan sources only look: whatever removes lives in clean/"},
        {"src/clean/clean.cpp", "scan/scan.h", ""},
        {"src/shell/gtk/shell.cpp", "settings.h", "the shell carries JSON and knows no features"},
        {"src/shell/gtk/shell.cpp", "sysbin.h", ""},
        {"src/fs/fs_walk.cpp", "shell/app.h", "fs/sysbin may not include interface"},
        {"src/sysbin.cpp", "platform/home.h", ""},
        {"src/platform/trash_linux.cpp", "sysbin.h", "platform may not include fs/sysbin"},
        {"src/core/json.cpp", "platform/home.h", "core may not include platform"},
        {"standin/osascript.cpp", "scripts.h", ""},
        {"src/scripts.cpp", "clean/clean.h", "fs/sysbin may not include features"},
    };
    for (const auto& c : cases) {
        Include include{c.from, std::string("src/") + c.text, c.text};
        EXPECT_EQ(violation(include), c.expected) << c.from << " -> " << c.text;
    }
    EXPECT_EQ(violation({"src/scan/caches.cpp", "", "gtk/gtk.h", true}), "only the GTK shell includes the toolkit");
    EXPECT_EQ(violation({"src/shell/gtk/tray.cpp", "", "gtk/gtk.h", true}), "");
}

}  // namespace
