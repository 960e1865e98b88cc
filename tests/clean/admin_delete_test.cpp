#include "clean/admin_delete.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "clean/log.h"
#include "commands/dispatch.h"
#include "scripts.h"
#include "support/child.h"
#include "support/fake_app.h"
#include "support/files.h"
#include "support/fixture_home.h"
#include "support/hostile.h"
#include "support/fixture_osascript.h"
#include "sysbin.h"

namespace {

using clean::admin_delete::AdminPlan;
using clean::admin_delete::AdminRisk;
using clean::admin_delete::delete_trash_items_as_admin;
using clean::admin_delete::plan_admin_delete;
using support::bytes_of;
using support::present;
using testing::ElementsAre;

using support::NOBODY;

std::vector<std::string> staging_left(const std::string& tmp) {
    std::vector<std::string> out;
    for (const auto& name : support::names_in(tmp))
        if (name.starts_with("quvel-admin-")) out.push_back(name);
    return out;
}

std::vector<std::string> admin_lines() {
    std::vector<std::string> out;
    for (const auto& e : clean::log::read_history())
        out.push_back(fmt::format("{}|{}|{}|{}|{}", e.op, e.name, e.path, e.bytes, e.detail));
    return out;
}

// The history line of an item root removed whole, `bytes` of disk use.
std::string admin_line(const std::string& name, const std::string& path, std::uint64_t bytes) {
    return fmt::format("ADMIN-DELETE|{}|{}|{}|removed with an administrator password", name, path, bytes);
}

// The bytes of disk use at and below `path`, links not followed, each file once: what `du`
// counts.
std::uint64_t disk_use(const std::string& path) {
    std::set<std::pair<dev_t, ino_t>> seen;
    std::uint64_t bytes = 0;
    auto add = [&](const std::string& entry) {
        struct stat status {};
        if (::lstat(entry.c_str(), &status) == 0 && seen.insert({status.st_dev, status.st_ino}).second)
            bytes += static_cast<std::uint64_t>(status.st_blocks) * 512;
    };
    add(path);
    std::error_code error;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) return bytes;
    for (std::filesystem::recursive_directory_iterator it(path, error), end; !error && it != end; it.increment(error))
        add(it->path());
    return bytes;
}

void chown_tree(const std::string& path, uid_t uid) {
    lchown(path.c_str(), uid, uid);
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(path, error), end; !error && it != end; it.increment(error))
        lchown(it->path().c_str(), uid, uid);
}

TEST(AdminDelete, EveryRefusalComesBeforeAnythingRuns) {
    support::FixtureHome home;
    const std::string h = home.home();
    home.text(".Trash/item", "item");
    home.text(".Trash/folder/inner", "inner");
    support::FixtureOsascript osascript("approve");
    struct Case {
        std::vector<std::string> paths;
        std::string answer;
    };
    const Case cases[] = {
        {{"relative/item"}, "Refused: only absolute paths"},
        {{h + "/.Trash/i" + std::string(1, '\0') + "tem"}, "Refused: a path may not contain a NUL byte"},
        {{h + "/.Trash/folder/../item"}, "Refused: a path may not contain '..'"},
        {{h + "/.Trash"}, fmt::format("Refused: {}/.Trash is not in the Trash", h)},
        {{h + "/Documents/x"}, fmt::format("Refused: {}/Documents/x is not in the Trash", h)},
        {{h + "/.Trash/folder/inner"}, fmt::format("Refused: {}/.Trash/folder/inner is not a top-level item in the Trash", h)},
        {{h + "/.Trash/missing"}, fmt::format("Refused: {}/.Trash/missing: No such file or directory (os error 2)", h)},
        {{h + "/.Trash/item", h + "/Documents/x"}, fmt::format("Refused: {}/Documents/x is not in the Trash", h)},
        {{}, "Nothing to remove."},
    };
    for (const auto& c : cases) {
        auto answer = delete_trash_items_as_admin(c.paths);
        ASSERT_FALSE(answer) << c.answer;
        EXPECT_EQ(answer.error(), c.answer);
    }

    // A Trash that is missing, or a link to a folder.
    std::filesystem::rename(h + "/.Trash", h + "/Elsewhere");
    EXPECT_EQ(delete_trash_items_as_admin({h + "/.Trash/item"}).error(),
              "Refused: cannot read the Trash: No such file or directory (os error 2)");
    home.symlink(".Trash", h + "/Elsewhere");
    EXPECT_EQ(delete_trash_items_as_admin({h + "/.Trash/item"}).error(),
              "Refused: the Trash is not a real folder on this Mac");

    EXPECT_TRUE(osascript.calls().empty());
    EXPECT_TRUE(staging_left(home.tmp()).empty());
    EXPECT_EQ(bytes_of(h + "/Elsewhere/item"), "item");
    EXPECT_TRUE(admin_lines().empty());
}

// An entry's device and inode as root's run is given them.
std::string identity(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return scripts::identity_argument(status.st_dev, status.st_ino);
}

// The run handler's arguments of the items, each identity and name, as they are now.
std::vector<std::string> item_arguments(const std::string& trash, const std::vector<std::string>& names) {
    std::vector<std::string> arguments;
    for (const auto& name : names) {
        arguments.push_back(identity(trash + "/" + name));
        arguments.push_back("./" + name);
    }
    return arguments;
}

// The osascript argument vector of a removal: the script's statements, then its arguments.
std::vector<std::string> removal_call(const std::vector<std::string>& arguments) {
    std::vector<std::string> call;
    for (const auto& line : scripts::trash_removal_lines()) {
        call.push_back("-e");
        call.push_back(line);
    }
    call.insert(call.end(), arguments.begin(), arguments.end());
    return call;
}

// One removal call taken apart: whether its statements are the script's, its head arguments
// and what follows them.
struct Parted {
    bool fixed = false;
    std::vector<std::string> head, items;
};
Parted parted(const std::vector<std::string>& call) {
    const std::size_t fixed = 2 * scripts::trash_removal_lines().size();
    Parted out;
    if (call.size() < fixed + scripts::HEAD_ARGUMENTS) return out;
    out.fixed = std::vector<std::string>(call.begin(), call.begin() + static_cast<std::ptrdiff_t>(fixed)) == removal_call({});
    const auto head = call.begin() + static_cast<std::ptrdiff_t>(fixed);
    out.head.assign(head, head + static_cast<std::ptrdiff_t>(scripts::HEAD_ARGUMENTS));
    out.items.assign(head + static_cast<std::ptrdiff_t>(scripts::HEAD_ARGUMENTS), call.end());
    return out;
}

// The head arguments of a removal in `home`: the Trash and its identity as they are now, a
// staging folder of this removal's own in the temporary folder (gone by now), and the
// protected places, Documents among them.
void expect_head(const std::vector<std::string>& head, const support::TempHome& home) {
    ASSERT_EQ(head.size(), scripts::HEAD_ARGUMENTS);
    EXPECT_EQ(head[0], home.home() + "/.Trash");
    EXPECT_EQ(head[1], identity(home.home() + "/.Trash"));
    EXPECT_THAT(head[2], testing::MatchesRegex(std::filesystem::canonical(home.tmp()).string() + "/quvel-admin-[0-9]+-[0-9]+"));
    EXPECT_THAT(head[3], testing::MatchesRegex("[0-9]+:[0-9]+"));
    EXPECT_THAT(head[4] + ",", testing::HasSubstr(identity(home.home() + "/Documents") + ","));
}

TEST(AdminDelete, ItemsGoAsArgumentsAndAreRemovedByNameInsideTheCheckedTrash) {
    support::FixtureHome home;
    const std::string h = home.home();
    home.text(".Trash/a file", "a");
    home.text(".Trash/folder/inner", "inner");
    home.text("Music/kept/song", "song");
    home.symlink(".Trash/link", h + "/Music/kept");
    support::FixtureOsascript osascript("approve");

    const std::vector<std::string> paths = {h + "/.Trash/a file", h + "//.Trash/folder/", h + "/.Trash/link/"};
    const auto arguments = item_arguments(h + "/.Trash", {"a file", "folder", "link"});
    std::map<std::string, std::uint64_t> blocks;
    for (const char* name : {"a file", "folder", "link"}) blocks[name] = disk_use(h + "/.Trash/" + name);
    auto answer = delete_trash_items_as_admin(paths);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, 3u);

    // One call, the script fixed, the Trash's real path and single names, each with the
    // identity checked, as its arguments.
    const auto calls = osascript.calls();
    ASSERT_EQ(calls.size(), 1u);
    const Parted call = parted(calls[0]);
    EXPECT_TRUE(call.fixed);
    expect_head(call.head, home);
    EXPECT_EQ(call.items, arguments);
    // The link goes as the link, never through it.
    EXPECT_TRUE(support::names_in(h + "/.Trash").empty());
    EXPECT_EQ(bytes_of(h + "/Music/kept/song"), "song");
    EXPECT_TRUE(staging_left(home.tmp()).empty());
    EXPECT_THAT(admin_lines(), ElementsAre(admin_line("a file", h + "/.Trash/a file", blocks["a file"]),
                                           admin_line("folder", h + "//.Trash/folder/", blocks["folder"]),
                                           admin_line("link", h + "/.Trash/link/", blocks["link"])));
}

// The text of an AppleScript string literal statement `set runHead to "..."`, as AppleScript
// reads it.
std::string literal_of(const std::string& statement) {
    const std::string head = "set runHead to \"";
    EXPECT_TRUE(statement.starts_with(head) && statement.ends_with("\"")) << statement;
    std::string out;
    for (std::size_t at = head.size(); at + 1 < statement.size(); ++at) {
        if (statement[at] != '\\') {
            EXPECT_NE(statement[at], '"') << statement;
            out += statement[at];
        } else if (++at < statement.size()) {
            const char c = statement[at];
            out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
        }
    }
    return out;
}

TEST(AdminDelete, TheShellCommandsQuoteEveryNameAsOneWordRelativeToTheTrash) {
    using scripts::quoted_form;
    EXPECT_EQ(quoted_form("it's"), "'it'\\''s'");
    EXPECT_EQ(quoted_form(""), "''");
    const std::vector<std::string> head = {"/U/a b/.Trash", "5:6", "/t/quvel-admin-1-2", "7:8", "5:9,5:10"};
    std::vector<std::string> arguments = head;
    for (const char* more : {"5:7", "./-rf", "5:8", "./x'y", "/", "5:9", "./z"}) arguments.emplace_back(more);
    auto commands = scripts::trash_removal_commands(arguments);
    ASSERT_TRUE(commands);
    ASSERT_EQ(commands->size(), 2u);
    // Each run is one shell given the head arguments, its first item's place among the
    // arguments (the Trash is 1) and its items, each identity and name one word; its script is
    // the embedded file, as one word too.
    const std::string quoted_head = " '/U/a b/.Trash' '5:6' '/t/quvel-admin-1-2' '7:8' '5:9,5:10'";
    const std::string first = quoted_head + " 6 '5:7' './-rf' '5:8' './x'\\''y'";
    const std::string second = quoted_head + " 11 '5:9' './z'";
    ASSERT_TRUE((*commands)[0].ends_with(first)) << (*commands)[0];
    ASSERT_TRUE((*commands)[1].ends_with(second)) << (*commands)[1];
    const std::string launch = (*commands)[0].substr(0, (*commands)[0].size() - first.size());
    EXPECT_EQ((*commands)[1].substr(0, (*commands)[1].size() - second.size()), launch);
    // Linux: the shell runs in a mount namespace of its own.
    EXPECT_EQ(launch, "exec /usr/bin/unshare --mount --propagation private -- /bin/sh -c " +
                          quoted_form(scripts::ROOT_REMOVAL_RUN) + " sh");
    EXPECT_EQ(scripts::trash_removal_commands({"/U/a b/.Trash", "5:6", "/t", "7:8"}), std::nullopt);

    // The script macOS runs builds the same command: the launch, then each head argument's
    // quoted form, then the first item's place.
    const auto& lines = scripts::trash_removal_lines();
    auto statement = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("set runHead"); });
    ASSERT_NE(statement, lines.end());
    ASSERT_GT(lines.end() - statement, 5);
    EXPECT_EQ(literal_of(*statement), launch);
    EXPECT_EQ(std::vector<std::string>(statement + 1, statement + 6),
              (std::vector<std::string>{"repeat with argIndex from 1 to 5",
                                        "set runHead to runHead & \" \" & quoted form of (item argIndex of argv)",
                                        "end repeat", "set report to \"\"", "set runLine to runHead & \" 6\""}));
}

// The absolute paths of programs a shell text names, comments left out.
std::set<std::string> programs_named(std::string_view text) {
    std::set<std::string> out;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (line.find_first_not_of(' ') != std::string_view::npos && line[line.find_first_not_of(' ')] == '#') continue;
        for (std::string_view root : {"/bin/", "/usr/bin/"}) {
            for (std::size_t found = line.find(root); found != std::string_view::npos; found = line.find(root, found + 1)) {
                if (found > 0 && line[found - 1] != ' ' && line[found - 1] != '(' && line[found - 1] != '|') continue;
                std::size_t stop = line.find_first_of(" ;)\"", found);
                out.insert(std::string(line.substr(found, stop - found)));
            }
        }
    }
    return out;
}

// Root's program is one file per platform, read top to bottom: its protocol first, the shell
// reads each as shell text, the executable holds this platform's exactly, and every program
// it names is among those checked before the prompt.
TEST(AdminDelete, RootsScriptIsOneFileThatTheShellReads) {
    const std::string source = QUVEL_SOURCE_DIR;
    const std::string linux_file = support::bytes_of(source + "/src/root_removal_linux.sh").value_or("");
    EXPECT_EQ(scripts::ROOT_REMOVAL_RUN, linux_file);
    for (const char* platform : {"linux", "macos"}) {
        const std::string file = fmt::format("{}/src/root_removal_{}.sh", source, platform);
        auto checked = sysbin::run(sysbin::Command{"/bin/sh", {"-n", file}});
        ASSERT_TRUE(checked) << checked.error();
        EXPECT_TRUE(checked->success()) << file << ": " << checked->err;
        const std::string text = support::bytes_of(file).value_or("");
        EXPECT_TRUE(text.starts_with("# ")) << file;
        for (const char* told : {"# Arguments", "# What it does", "#   quvel-run FIRST STATE CODES SIZES DETAIL"})
            EXPECT_THAT(text, testing::HasSubstr(told)) << file;
    }
    auto embedded = sysbin::run(sysbin::Command{"/bin/sh", {"-n", "-c", std::string(scripts::ROOT_REMOVAL_RUN)}});
    ASSERT_TRUE(embedded && embedded->success());

    std::set<std::string> named = programs_named(scripts::ROOT_REMOVAL_RUN);
    EXPECT_THAT(named, testing::IsSupersetOf({"/usr/bin/stat", "/bin/mount", "/bin/mv", "/usr/bin/find", "/bin/rm"}));
    named.insert("/usr/bin/unshare");  // the launcher's
    named.insert("/bin/sh");
    const auto programs = scripts::trash_removal_programs();
    EXPECT_EQ(std::set<std::string>(programs.begin(), programs.end()), named);
}

// A root script cut at its two markers: its head (the protocol), what the platform does, and
// the rest.
struct ScriptParts {
    std::string head, platform, rest;
};
ScriptParts parts_of(const std::string& text) {
    const std::string differs = "# --- What differs between the platforms ---\n";
    const std::string same = "# --- The same on every platform ---\n";
    const std::size_t a = text.find(differs), b = text.find(same);
    if (a == std::string::npos || b == std::string::npos || b < a) return {};
    return {text.substr(0, a), text.substr(a, b - a), text.substr(b)};
}

// The names of the functions a shell text defines, in order.
std::vector<std::string> functions_defined(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::string name = line.ends_with("() {") ? line.substr(0, line.size() - 4) : "";
        if (!name.empty() && name.find_first_of(" #") == std::string::npos) out.push_back(name);
    }
    return out;
}

// The two platforms' scripts are one protocol: they differ only in the few functions that say
// how each platform reads an entry's identity, owner and use, sets mounts aside, renames and
// removes; and every program the macOS one names is among those its platform checks before
// the prompt.
TEST(AdminDelete, RootsScriptsDifferOnlyInWhatEachPlatformDoes) {
    const std::string source = QUVEL_SOURCE_DIR;
    const ScriptParts linux_parts = parts_of(support::bytes_of(source + "/src/root_removal_linux.sh").value_or(""));
    const ScriptParts macos_parts = parts_of(support::bytes_of(source + "/src/root_removal_macos.sh").value_or(""));
    ASSERT_FALSE(linux_parts.rest.empty());
    ASSERT_FALSE(macos_parts.rest.empty());
    EXPECT_EQ(macos_parts.head, linux_parts.head);
    EXPECT_EQ(macos_parts.rest, linux_parts.rest);
    const std::vector<std::string> functions = {"identity", "ownership", "use", "set_aside", "rename_new", "remove"};
    EXPECT_EQ(functions_defined(linux_parts.platform), functions);
    EXPECT_EQ(functions_defined(macos_parts.platform), functions);
    // What the platform part holds besides those functions is comments and blank lines.
    for (const auto* parts : {&linux_parts, &macos_parts}) {
        std::istringstream lines(parts->platform);
        bool inside = false;
        for (std::string line; std::getline(lines, line);) {
            if (inside) {
                inside = line != "}";
                continue;
            }
            inside = line.ends_with("() {");
            EXPECT_TRUE(inside || line.empty() || line.starts_with("#")) << line;
        }
    }

    // The macOS programs, as its platform file lists them for root_may_run.
    const std::string macos = support::bytes_of(source + "/src/platform/mounts_macos.cpp").value_or("");
    const std::size_t at = macos.find("const RootRemoval& root_removal()");
    ASSERT_NE(at, std::string::npos);
    const std::string listed = macos.substr(at, macos.find("\n}\n", at) - at);
    std::set<std::string> named = programs_named(macos_parts.platform + macos_parts.rest);
    EXPECT_THAT(named, testing::IsSupersetOf({"/usr/bin/stat", "/bin/mv", "/usr/bin/find", "/bin/rm"}));
    named.insert("/bin/sh");  // the shell AppleScript starts
    for (const auto& program : named) EXPECT_THAT(listed, testing::HasSubstr("\"" + program + "\"")) << program;
}

// Root's run marks in the staging folder that it began before it does anything else, and ends
// having touched nothing where it cannot: the program made the mark first (it no longer
// waits), or the staging folder is not the one given, by its real path and identity. A Trash
// that is not the one checked is never entered, the run's mark made.
TEST(AdminDelete, RootsRunBeginsOnlyWhereItCanSaySo) {
    struct Case {
        std::string what;
        bool marked;           // the program made the mark first
        bool staging_link;     // the staging folder is given by a link to it
        bool staging_changed;  // its identity is not the one given
        bool trash_changed;
        std::string state;
    };
    const Case cases[] = {
        {"the program stopped waiting", true, false, false, false, "late"},
        {"another staging folder", false, false, true, false, "late"},
        {"the staging folder through a link", false, true, false, false, "late"},
        {"another Trash", false, false, false, true, "moved"},
    };
    for (const auto& c : cases) {
        support::FixtureHome home;
        home.text(".Trash/x/inner", "x");
        const std::string trash = std::filesystem::canonical(home.home() + "/.Trash");
        const std::string staging = std::filesystem::canonical(home.tmp()).string() + "/quvel-admin-1-2";
        std::filesystem::create_directory(staging);
        if (c.marked) std::filesystem::create_directory(staging + "/" + scripts::began_mark(6));
        const std::string given = c.staging_link ? home.symlink("staging-link", staging) : staging;
        const auto before = support::tree_bytes(home.home());
        sysbin::Command run{"/bin/sh",
                            {"-c", std::string(scripts::ROOT_REMOVAL_RUN), "sh", trash, c.trash_changed ? "1:1" : identity(trash),
                             given, c.staging_changed ? "1:1" : identity(staging), "-", "6", identity(trash + "/x"), "./x"}};
        auto out = sysbin::run(run);
        ASSERT_TRUE(out) << out.error();
        EXPECT_EQ(out->out, "quvel-run 6 " + c.state + " - - -\n") << c.what;
        EXPECT_EQ(out->err, "") << c.what;
        EXPECT_EQ(support::tree_bytes(home.home()), before) << c.what;
        // The mark is the run's only where the run could tell it began.
        EXPECT_EQ(support::names_in(staging), (c.marked || c.state == "moved" ? std::vector<std::string>{scripts::began_mark(6)}
                                                                              : std::vector<std::string>{}))
            << c.what;
    }
}

// Sets the removal's limits for a test, and puts the shipped ones back after it.
struct Limits {
    Limits(std::chrono::milliseconds prompt, std::chrono::milliseconds run, std::function<void()> hook) {
        clean::admin_delete::testing::set_limits(prompt, run);
        clean::admin_delete::testing::set_prompt_limit_ended(std::move(hook));
    }
    ~Limits() {
        clean::admin_delete::testing::set_limits({}, {});
        clean::admin_delete::testing::set_prompt_limit_ended({});
    }
};

// The prompt's limit ends only the waiting for a run that has not begun, and such a run never
// begins; one that has begun is waited for up to a longer limit, and when that ends too, what
// is gone by then is written down as removed without an answer.
TEST(AdminDelete, ThePromptsLimitCoversThePromptOnly) {
    using std::chrono::milliseconds;
    struct Case {
        std::string what;
        std::string hold;  // where the stand-in holds until released, past the prompt's limit
        bool released;     // the test releases it once the limit has ended
        milliseconds run;  // the limit on root's run, zero for the shipped one
        std::string answer;
        std::string detail;  // of the history lines; none when nothing went
    };
    const Case cases[] = {
        {"the limit ends during the prompt", "before", false, milliseconds(0), "macOS refused: no details", ""},
        {"root's run goes on past it", "after", true, milliseconds(0), "2", "removed with an administrator password"},
        {"root's run goes on past the longer limit", "after", false, milliseconds(1),
         "Quvel stopped waiting for the removal to finish. 2 items were removed for good before that.",
         "removed with an administrator password; Quvel stopped waiting for its answer"},
    };
    for (const auto& c : cases) {
        support::FixtureHome home;
        const std::string h = home.home();
        home.text(".Trash/a", "a");
        home.text(".Trash/b/inner", "b");
        home.text("Documents/letter", "a letter");
        const auto documents = support::tree_fingerprint(h + "/Documents");
        const std::uint64_t a = disk_use(h + "/.Trash/a"), b = disk_use(h + "/.Trash/b");
        support::FixtureOsascript osascript("approve");
        osascript.hold(c.hold);
        std::string answer;
        {
            Limits limits(milliseconds(1), c.run, [&] {
                osascript.wait_until_held();
                if (c.released) osascript.release();
            });
            auto removed = delete_trash_items_as_admin({h + "/.Trash/a", h + "/.Trash/b"});
            answer = removed ? std::to_string(*removed) : removed.error();
        }
        EXPECT_EQ(answer, c.answer) << c.what;
        EXPECT_EQ(support::tree_fingerprint(h + "/Documents"), documents) << c.what;
        EXPECT_TRUE(staging_left(home.tmp()).empty()) << c.what;
        if (c.detail.empty()) {
            EXPECT_THAT(support::names_in(h + "/.Trash"), ElementsAre("a", "b")) << c.what;
            EXPECT_TRUE(admin_lines().empty()) << c.what;
            continue;
        }
        // Root's folder went with the items.
        EXPECT_TRUE(support::names_in(h + "/.Trash").empty()) << c.what;
        const bool told = c.run.count() == 0;
        EXPECT_THAT(admin_lines(), ElementsAre(fmt::format("ADMIN-DELETE|a|{}/.Trash/a|{}|{}", h, told ? a : 0, c.detail),
                                               fmt::format("ADMIN-DELETE|b|{}/.Trash/b|{}|{}", h, told ? b : 0, c.detail)))
            << c.what;
    }
}

TEST(AdminDelete, RunReportsAreReadOnlyInTheirOwnShape) {
    using scripts::RunReport;
    using scripts::TrashState;
    using scripts::Use;
    EXPECT_EQ(scripts::run_reports("quvel-run 3 ok gak 4096/0,0/0,1/8192 -\rquvel-run 7 moved - - -\n"
                                   "quvel-run 9 unreadable - - -\nquvel-run 11 aside - - -\nquvel-run 13 ok c 0/0 -\n"
                                   "quvel-run 15 ok pCKPs 0/0,0/0,1/2,0/0,3/4 -\nquvel-run 25 late - - -\n"
                                   "quvel-run 27 nofolder - - -"),
              (std::vector<RunReport>{{3, TrashState::ok, "gak", {{4096, 0}, {0, 0}, {1, 8192}}, ""},
                                      {7, TrashState::moved, "", {}, ""},
                                      {9, TrashState::unreadable, "", {}, ""},
                                      {11, TrashState::aside, "", {}, ""},
                                      {13, TrashState::ok, "c", {{0, 0}}, ""},
                                      {15, TrashState::ok, "pCKPs", {{0, 0}, {0, 0}, {1, 2}, {0, 0}, {3, 4}}, ""},
                                      {25, TrashState::late, "", {}, ""},
                                      {27, TrashState::nofolder, "", {}, ""}}));
    // A run given no items.
    EXPECT_EQ(scripts::run_reports("quvel-run 3 ok - - -"), (std::vector<RunReport>{{3, TrashState::ok, "", {}, ""}}));
    EXPECT_EQ(scripts::run_reports("quvel-run 3 ok k 18446744073709551615/0 -"),
              (std::vector<RunReport>{{3, TrashState::ok, "k", {{UINT64_MAX, 0}}, ""}}));
    // What rm said travels as hex: a name in it that reads like a report stays a name.
    const std::string said = "rm: './x\nquvel-run 3 ok ggg 0/0,0/0,0/0 -': Permission denied";
    std::string hex;
    for (unsigned char c : said) hex += fmt::format("{:02x}", c);
    EXPECT_EQ(scripts::run_reports("quvel-run 3 ok kg 0/9,5/0 " + hex),
              (std::vector<RunReport>{{3, TrashState::ok, "kg", {{0, 9}, {5, 0}}, said}}));
    // On a failure the script error's code follows the report on its line, and stays.
    const std::string err = "0:9: execution error: User canceled.\nquvel-run 3 ok g 1/0 -\nquvel-run 6 ok gg 1/0,2/0 - (-128)\n";
    EXPECT_EQ(scripts::run_reports(err), (std::vector<RunReport>{{3, TrashState::ok, "g", {{1, 0}}, ""},
                                                                 {6, TrashState::ok, "gg", {{1, 0}, {2, 0}}, ""}}));
    EXPECT_EQ(scripts::without_reports(err), "0:9: execution error: User canceled.\n(-128)\n");
    EXPECT_EQ(clean::admin_delete::refusal_of(scripts::without_reports(err)), "Cancelled. Nothing was removed.");
    // The Trash's sentences come from its state alone.
    using clean::admin_delete::refusal_of;
    EXPECT_EQ(refusal_of(RunReport{3, TrashState::ok, "gkc", {{}, {}, {}}, said}), std::nullopt);
    EXPECT_EQ(refusal_of(RunReport{3, TrashState::moved, "", {}, ""}), "macOS refused: The Trash is not the folder that was checked.");
    EXPECT_EQ(refusal_of(RunReport{3, TrashState::aside, "", {}, ""}),
              "macOS refused: The disks mounted in the Trash could not be set aside.");
    EXPECT_EQ(refusal_of(RunReport{3, TrashState::late, "", {}, ""}),
              "macOS refused: The removal could not tell Quvel that it had begun, so it removed nothing.");
    EXPECT_EQ(refusal_of(RunReport{3, TrashState::nofolder, "", {}, ""}),
              "macOS refused: The removal could not make a folder of its own in the Trash.");
    EXPECT_THAT(refusal_of(RunReport{3, TrashState::unreadable, "", {}, ""}),
                testing::Optional(testing::StartsWith("macOS blocked this even with your password. Quvel needs Full Disk Access")));
    // Anything else shaped almost like one is not one.
    for (const char* line : {
             "quvel-run 3 ok gx 0/0,0/0 -",     // a code of no kind
             "quvel-run 3 ok G 0/0 -",
             "quvel-run 3 ok S 0/0 -",
             "quvel-run 3 late g 0/0 -",        // codes where the run never got to the Trash
             "quvel-run 3 gone g 0/0 -",        // a state of no kind
             "quvel-run 3 ok g 0/0 7",          // half a byte
             "quvel-run 3 ok g 0/0 zz",         // not hex
             "quvel-run 3 ok g 0/0 AB",         // hex as the run never writes it
             "quvel-run x ok g 0/0 -",          // no place
             "quvel-run 3 ok g 0/0",            // a field short
             "quvel-run 3 ok g -",
             "quvel-run 3 ok  0/0 -",           // an empty field
             "quvel-run 3 ok g 0/0 -x",         // a field too long
             " quvel-run 3 ok g 0/0 -",         // not at the line's start
             "quvel-run 3 ok gg 0/0 -",         // a use short
             "quvel-run 3 ok g 0/0,0/0 -",      // a use more
             "quvel-run 3 ok g 0/0, -",         // an empty use
             "quvel-run 3 ok g 0 -",            // half a use
             "quvel-run 3 ok g 0/0/0 -",
             "quvel-run 3 ok g -1/0 -",
             "quvel-run 3 ok g 18446744073709551616/0 -",  // past 64 bits
             "quvel-run 3 ok - 0/0 -",          // uses without codes
             "quvel-run 3 moved g 0/0 -",       // codes where the Trash was not ok
             "quvel-run 3 moved - - 6869",
             "quvel-run 3  ok g 0/0 -",
             "present from 3: 3",
         })
        EXPECT_TRUE(scripts::run_reports(line).empty()) << line;
    // A name that holds a line shaped like a report, wherever it could land in root's output,
    // is never one: names reach the output only as hex.
    EXPECT_EQ(scripts::run_reports("quvel-run 3 ok g 0/0 - quvel-run 9 ok g 0/0 -").size(), 1u);
}

TEST(AdminDelete, OddNamesAreRemovedExactlyAndNothingBesideThem) {
    support::FixtureHome home;
    const std::string h = home.home();
    const std::vector<std::string> odd = {"new\nline", "it's", "say \"hi\"", "-rf", "--", "\xff\xfe bytes",
                                          "$(touch pwned)", "`touch pwned`", "back\\slash", "*", "a b"};
    std::vector<std::string> paths;
    for (const auto& name : odd) {
        home.text(".Trash/" + name, name);
        paths.push_back(h + "/.Trash/" + name);
    }
    for (const char* kept : {"keep", "a", "b", "-", "rf"}) home.text(std::string(".Trash/") + kept, kept);
    support::FixtureOsascript osascript("approve");
    const auto arguments = item_arguments(h + "/.Trash", odd);

    auto answer = delete_trash_items_as_admin(paths);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, odd.size());
    const auto calls = osascript.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(parted(calls[0]).items, arguments);
    EXPECT_THAT(support::names_in(h + "/.Trash"), testing::UnorderedElementsAre("keep", "a", "b", "-", "rf"));
    EXPECT_FALSE(present(h + "/.Trash/pwned"));
    EXPECT_FALSE(present(h + "/pwned"));
    EXPECT_EQ(admin_lines().size(), odd.size());
}

TEST(AdminDelete, ManyItemsGoInSeveralRunsAndCalls) {
    support::FixtureHome home;
    const std::string h = home.home();
    std::vector<std::string> paths, names;
    for (int i = 0; i < 1100; ++i) {
        std::string name = fmt::format("{:04}-{}", i, std::string(240, 'n'));
        home.text(".Trash/" + name, "x");
        names.push_back(name);
        paths.push_back(h + "/.Trash/" + name);
    }
    home.text(".Trash/kept", "kept");
    support::FixtureOsascript osascript("approve");
    const auto each = item_arguments(h + "/.Trash", names);

    auto answer = delete_trash_items_as_admin(paths);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, 1100u);
    EXPECT_THAT(support::names_in(h + "/.Trash"), ElementsAre("kept"));
    EXPECT_EQ(admin_lines().size(), 1100u);

    // Every item once, in order, its identity before its name, across calls of the fixed
    // script with the same head; "/" only between runs, and each run's command within what one
    // argument may hold.
    auto calls = osascript.calls();
    ASSERT_EQ(calls.size(), 2u);
    std::vector<std::string> seen;
    std::size_t runs = 0;
    for (const auto& call : calls) {
        const Parted split = parted(call);
        EXPECT_TRUE(split.fixed);
        expect_head(split.head, home);
        std::vector<std::string> arguments = split.head;
        arguments.insert(arguments.end(), split.items.begin(), split.items.end());
        auto commands = scripts::trash_removal_commands(arguments);
        ASSERT_TRUE(commands);
        runs += commands->size();
        for (const auto& command : *commands) EXPECT_LT(command.size(), 128u * 1024);
        for (const auto& argument : split.items)
            if (argument != "/") seen.push_back(argument);
    }
    // Each call has a staging folder of its own.
    EXPECT_NE(parted(calls[0]).head[2], parted(calls[1]).head[2]);
    EXPECT_GT(runs, calls.size());
    EXPECT_EQ(seen, each);
}

TEST(AdminDelete, ATrashSwappedForALinkDuringThePromptLosesNothing) {
    support::FixtureHome home;
    const std::string h = home.home();
    // The same names in Documents as in the Trash: whatever root removed there would show.
    for (const char* name : {"report.txt", "-rf", "Projects"}) {
        home.text(std::string(".Trash/") + name + "/inside", "trash");
        home.text(std::string("Documents/") + name + "/inside", "documents");
    }
    home.text("Documents/letter", "letter");
    const auto documents = support::tree_bytes(h + "/Documents");
    support::FixtureOsascript osascript("swap-trash");

    auto answer = delete_trash_items_as_admin({h + "/.Trash/report.txt", h + "/.Trash/-rf", h + "/.Trash/Projects"});
    ASSERT_FALSE(answer);
    EXPECT_THAT(answer.error(), testing::StartsWith("macOS refused: "));
    EXPECT_THAT(answer.error(), testing::HasSubstr("The Trash is not the folder that was checked."));
    EXPECT_EQ(support::tree_bytes(h + "/Documents"), documents);
    EXPECT_THAT(support::names_in(h + "/.Trash-moved"), testing::UnorderedElementsAre("report.txt", "-rf", "Projects"));
    EXPECT_TRUE(admin_lines().empty());
}

TEST(AdminDelete, CancelDenyAndFailureAnswers) {
    support::FixtureHome home;
    const std::string h = home.home();
    support::FixtureOsascript osascript("cancel");
    home.text(".Trash/x", "x");
    const std::vector<std::string> one = {h + "/.Trash/x"};

    EXPECT_EQ(delete_trash_items_as_admin(one).error(), "Cancelled. Nothing was removed.");
    osascript.set_mode("deny");
    EXPECT_EQ(delete_trash_items_as_admin(one).error(),
              "macOS refused: 0:" + std::to_string(scripts::trash_removal_source().size()) +
                  ": execution error: The administrator user name or password was incorrect. (-60005)");
    EXPECT_EQ(bytes_of(h + "/.Trash/x"), "x");
    EXPECT_TRUE(admin_lines().empty());

    // The tool reports a failure after it ran: what root's report says it removed is still in
    // the history, and the answer says it went. The failure's text is shown, never read for
    // what it might mean: only a trailing code tells a cancelled prompt.
    osascript.set_mode("approve");
    osascript.report_failure("0:99: execution error: rm: a: Operation not permitted (1)\n");
    const std::string removed = " 1 item was removed for good before that.";
    const std::uint64_t x_bytes = disk_use(h + "/.Trash/x");
    EXPECT_EQ(delete_trash_items_as_admin(one).error(),
              "macOS refused: 0:99: execution error: rm: a: Operation not permitted (1)" + removed);
    EXPECT_FALSE(present(h + "/.Trash/x"));
    EXPECT_THAT(admin_lines(), ElementsAre(admin_line("x", h + "/.Trash/x", x_bytes)));

    struct Case {
        std::string err, answer;
    };
    const Case cases[] = {
        {"0:9: execution error: rm: /Users/u/.Trash/old (-128) copy: No such file or directory (1)",
         "macOS refused: 0:9: execution error: rm: /Users/u/.Trash/old (-128) copy: No such file or directory (1)" + removed},
        {"  \r\n 0:9: execution error: User canceled. (-128)\r\n",
         "Cancelled after 1 item was removed for good. The rest are still in the Trash."},
        {"", "macOS refused: no details" + removed},
        {"\n  \n\tfirst line  \r\nsecond", "macOS refused: first line" + removed},
        {std::string(170, 'e'), "macOS refused: " + std::string(160, 'e') + removed},
        {std::string(159, 'e') + "\xC3\xA9\xC3\xA9", "macOS refused: " + std::string(159, 'e') + "\xC3\xA9" + removed},
    };
    for (const auto& c : cases) {
        home.text(".Trash/y", "y");
        osascript.report_failure(c.err);
        EXPECT_EQ(delete_trash_items_as_admin({h + "/.Trash/y"}).error(), c.answer) << c.err;
    }
    EXPECT_TRUE(staging_left(home.tmp()).empty());

    // A tool that cannot be started changes nothing.
    home.text(".Trash/z", "z");
    support::redirect_to_missing("osascript");
    EXPECT_EQ(delete_trash_items_as_admin({h + "/.Trash/z"}).error(),
              "Couldn't ask macOS for permission: No such file or directory (os error 2)");
    EXPECT_EQ(bytes_of(h + "/.Trash/z"), "z");
    EXPECT_TRUE(staging_left(home.tmp()).empty());
}

// A cancelled or refused prompt ran nothing: an item that vanished meanwhile for another
// reason was not removed by this job and gets no history line.
TEST(AdminDelete, AfterACancelledOrRefusedPromptTheHistoryHoldsNothing) {
    for (const char* mode : {"cancel", "deny"}) {
        support::FixtureHome home;
        const std::string h = home.home();
        home.text(".Trash/kept", "kept");
        home.text(".Trash/vanishing/inside", "vanishing");
        support::FixtureOsascript osascript(mode);
        osascript.vanish_during_prompt(h + "/.Trash/vanishing");

        auto answer = delete_trash_items_as_admin({h + "/.Trash/kept", h + "/.Trash/vanishing"});
        ASSERT_FALSE(answer) << mode;
        EXPECT_EQ(osascript.calls().size(), 1u) << mode;
        EXPECT_FALSE(present(h + "/.Trash/vanishing")) << mode;
        EXPECT_EQ(bytes_of(h + "/.Trash/kept"), "kept") << mode;
        EXPECT_TRUE(admin_lines().empty()) << mode;
    }
}

// Only what this job's commands found there and removed gets a history line, whatever the
// outcome: an item another process removed while the prompt was up gets none, and neither does
// anything after a failure that came before the removal.
TEST(AdminDelete, TheHistoryHoldsOnlyWhatTheCommandsRemoved) {
    struct Case {
        std::string what, mode, err;
        bool removed;  // the command's removal ran
    };
    const Case cases[] = {
        {"success", "approve", "", true},
        {"a failure after the removal", "approve", "0:9: execution error: rm: ./x: Operation not permitted (1)", true},
        {"a Trash swapped before the removal", "swap-trash", "", false},
    };
    for (const auto& c : cases) {
        support::FixtureHome home;
        const std::string h = home.home();
        home.text(".Trash/kept/inside", "kept");
        home.text(".Trash/vanishing/inside", "vanishing");
        support::FixtureOsascript osascript(c.mode);
        osascript.vanish_during_prompt(h + "/.Trash/vanishing");
        if (!c.err.empty()) osascript.report_failure(c.err);
        const std::uint64_t kept_bytes = disk_use(h + "/.Trash/kept");

        auto answer = delete_trash_items_as_admin({h + "/.Trash/kept", h + "/.Trash/vanishing"});
        EXPECT_EQ(answer.has_value(), c.what == "success") << c.what;
        EXPECT_FALSE(present(h + "/.Trash/vanishing")) << c.what;
        if (c.removed) {
            EXPECT_FALSE(present(h + "/.Trash/kept")) << c.what;
            EXPECT_THAT(admin_lines(), ElementsAre(admin_line("kept", h + "/.Trash/kept", kept_bytes))) << c.what;
        } else {
            EXPECT_EQ(bytes_of(h + "/.Trash-moved/kept/inside"), "kept") << c.what;
            EXPECT_TRUE(admin_lines().empty()) << c.what;
        }
        if (answer) {
            EXPECT_EQ(*answer, 1u) << c.what;
        }
    }
}

// One call whose names go in two runs: whatever ends the second, the first run's report comes
// back with it, so its items get their lines, and one another process removed meanwhile none.
TEST(AdminDelete, ARunThatFailsLaterKeepsTheReportsOfTheRunsBeforeIt) {
    struct Case {
        std::string what;
        std::function<void(support::FixtureOsascript&)> ends;
        bool second_ran;
        // How the answer begins; it goes on to say how many went before.
        std::string answer;
    };
    const Case cases[] = {
        {"the call fails after its runs",
         [](auto& osascript) { osascript.report_failure("0:9: execution error: rm: ./x: Operation not permitted (1)"); },
         true, "macOS refused: 0:9: execution error: rm: ./x: Operation not permitted (1)"},
        {"the second run's prompt is refused", [](auto& osascript) { osascript.refuse_run(2); }, false, "Cancelled after "},
    };
    for (const auto& c : cases) {
        support::FixtureHome home;
        const std::string h = home.home();
        std::vector<std::string> paths;
        for (int i = 0; i < 300; ++i) {
            const std::string name = fmt::format("{:03}-{}", i, std::string(240, 'n'));
            home.text(".Trash/" + name, "x");
            paths.push_back(h + "/.Trash/" + name);
        }
        home.text(".Trash/kept", "kept");
        support::FixtureOsascript osascript("approve");
        osascript.vanish_during_prompt(paths[0]);
        c.ends(osascript);
        const std::uint64_t each = disk_use(paths[1]);

        auto answer = delete_trash_items_as_admin(paths);
        ASSERT_FALSE(answer) << c.what;
        auto calls = osascript.calls();
        ASSERT_EQ(calls.size(), 1u) << c.what;
        const auto between = std::find(calls[0].begin(), calls[0].end(), "/");
        ASSERT_NE(between, calls[0].end()) << c.what;
        ASSERT_EQ(std::count(calls[0].begin(), calls[0].end(), "/"), 1) << c.what;
        // Before the "/": the script's statements, the head arguments, and two arguments for
        // each item of the first run.
        const std::size_t first_run = (static_cast<std::size_t>(between - calls[0].begin()) -
                                       (2 * scripts::trash_removal_lines().size() + scripts::HEAD_ARGUMENTS)) / 2;

        std::vector<std::string> lines, left = {"kept"};
        for (std::size_t i = 1; i < paths.size(); ++i) {
            const std::string name = paths[i].substr(paths[i].rfind('/') + 1);
            if (i < first_run || c.second_ran) {
                lines.push_back(admin_line(name, paths[i], each));
            } else {
                left.push_back(name);
            }
        }
        EXPECT_EQ(admin_lines(), lines) << c.what;
        // Never "Nothing was removed" once something was.
        EXPECT_TRUE(answer.error().starts_with(c.answer)) << c.what << ": " << answer.error();
        EXPECT_TRUE(answer.error().ends_with(fmt::format("{} items were removed for good before that.", lines.size())) ||
                    answer.error() == fmt::format("Cancelled after {} items were removed for good. The rest are still in the Trash.",
                                                  lines.size()))
            << c.what << ": " << answer.error();
        std::sort(left.begin(), left.end());
        EXPECT_EQ(support::names_in(h + "/.Trash"), left) << c.what;
    }
}

// One entry asked for twice, under two spellings of its path, is one item: removed, counted
// and written down once. A second name of the same file is an entry of its own.
TEST(AdminDelete, AnEntryAskedForTwiceIsOneItem) {
    support::FixtureHome home;
    const std::string h = home.home();
    home.text(".Trash/x", "x");
    home.text(".Trash/y/inner", "y");
    home.hard_link(".Trash/x again", ".Trash/x");
    home.text(".Trash/kept", "kept");
    support::FixtureOsascript osascript("approve");
    const auto arguments = item_arguments(h + "/.Trash", {"x", "y", "x again"});
    const std::uint64_t x = disk_use(h + "/.Trash/x"), y = disk_use(h + "/.Trash/y");

    auto answer = delete_trash_items_as_admin(
        {h + "/.Trash/x", h + "/.Trash/y/", h + "//.Trash/x", h + "/.Trash/y", h + "/.Trash/x again", h + "/.Trash/x"});
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, 3u);
    const auto calls = osascript.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(parted(calls[0]).items, arguments);
    EXPECT_THAT(admin_lines(), ElementsAre(admin_line("x", h + "/.Trash/x", x), admin_line("y", h + "/.Trash/y/", y),
                                           admin_line("x again", h + "/.Trash/x again", x)));
    EXPECT_THAT(support::names_in(h + "/.Trash"), ElementsAre("kept"));
}

// An item root removes in part is told as what went and what stayed: the bytes that went in
// its history line, those that stayed and rm's reason in the answer, beside an item that went
// whole in the same run (never "before that").
TEST(AdminDelete, AnItemRemovedInPartIsToldAsWhatWentAndWhatStayed) {
    if (geteuid() != 0) GTEST_SKIP() << "giving files to root and another user needs root";
    support::FixtureHome home;
    const std::string h = home.home();
    home.text(".Trash/a", "a");
    home.file(".Trash/b/own.bin", 50'000);
    home.text(".Trash/b/sub/blocked", "blocked");
    support::FixtureOsascript osascript("approve");
    chown_tree(h, NOBODY);
    chown_tree(home.tmp(), NOBODY);
    chown_tree(osascript.folder(), NOBODY);
    // The user root stands for here may not empty a folder that belongs to root.
    lchown((h + "/.Trash/b/sub").c_str(), 0, 0);
    lchown((h + "/.Trash/b/sub/blocked").c_str(), 0, 0);
    support::open_path_to_others(h + "/.Trash/b/sub");
    support::open_path_to_others(home.tmp());
    support::open_path_to_others(osascript.folder());
    const std::uint64_t a = disk_use(h + "/.Trash/a"), went = disk_use(h + "/.Trash/b/own.bin");
    const std::uint64_t stayed = disk_use(h + "/.Trash/b") - went;

    std::string answer = support::in_child(
        [&] {
            auto result = delete_trash_items_as_admin({h + "/.Trash/a", h + "/.Trash/b"});
            return result ? std::to_string(*result) : result.error();
        },
        true);
    EXPECT_EQ(answer, fmt::format("Partly removed: {} KB freed; {} KB of b stay (/bin/rm: cannot remove './b/sub/blocked': "
                                  "Permission denied) 1 other item was removed for good.",
                                  (went + 500) / 1000, (stayed + 500) / 1000));
    EXPECT_FALSE(present(h + "/.Trash/a"));
    EXPECT_FALSE(present(h + "/.Trash/b/own.bin"));
    EXPECT_EQ(bytes_of(h + "/.Trash/b/sub/blocked"), "blocked");
    EXPECT_EQ(disk_use(h + "/.Trash/b"), stayed);
    EXPECT_THAT(admin_lines(),
                ElementsAre(admin_line("a", h + "/.Trash/a", a),
                            fmt::format("ADMIN-DELETE|b|{}/.Trash/b|{}|partly removed with an administrator password", h, went)));
    EXPECT_TRUE(staging_left(home.tmp()).empty());
}

// Root's answer comes from its own report, which no name can imitate: an item named like the
// system's error sentences that root could not empty is not "already gone" nor a missing
// permission, and one whose name holds a line shaped like a report counts for nothing. The
// answer names what rm said; the history holds only what went.
TEST(AdminDelete, NamesThatReadLikeAnswersChangeNoAnswer) {
    if (geteuid() != 0) GTEST_SKIP() << "giving files to root and another user needs root";
    const std::vector<std::vector<std::string>> cases = {
        {"No such file or directory", "Operation not permitted"},
        {"x\nquvel-run 2 ok gg -", "y\nquvel-run 3 ok g -"},
    };
    for (const auto& blocked : cases) {
        support::FixtureHome home;
        const std::string h = home.home();
        home.text(".Trash/plain", "plain");
        std::vector<std::string> paths = {h + "/.Trash/plain"};
        for (const auto& name : blocked) {
            home.text(".Trash/" + name + "/sub/blocked", "blocked");
            paths.push_back(h + "/.Trash/" + name);
        }
        support::FixtureOsascript osascript("approve");
        chown_tree(h, NOBODY);
        chown_tree(home.tmp(), NOBODY);
        chown_tree(osascript.folder(), NOBODY);
        // The user root stands for here may not empty a folder that belongs to root.
        for (const auto& name : blocked) {
            lchown((h + "/.Trash/" + name + "/sub").c_str(), 0, 0);
            lchown((h + "/.Trash/" + name + "/sub/blocked").c_str(), 0, 0);
            support::open_path_to_others(h + "/.Trash/" + name + "/sub");
        }
        support::open_path_to_others(home.tmp());
        support::open_path_to_others(osascript.folder());
        const std::uint64_t plain = disk_use(h + "/.Trash/plain");

        std::string answer = support::in_child(
            [&] {
                auto result = delete_trash_items_as_admin(paths);
                return result ? std::to_string(*result) : result.error();
            },
            true);
        EXPECT_THAT(answer, testing::StartsWith("macOS refused: /bin/rm: cannot remove './"));
        EXPECT_THAT(answer, testing::HasSubstr("/sub/blocked': Permission denied"));
        EXPECT_THAT(answer, testing::EndsWith(" 1 other item was removed for good."));
        EXPECT_FALSE(present(h + "/.Trash/plain"));
        for (const auto& name : blocked) EXPECT_EQ(bytes_of(h + "/.Trash/" + name + "/sub/blocked"), "blocked") << name;
        EXPECT_THAT(admin_lines(), ElementsAre(admin_line("plain", h + "/.Trash/plain", plain)));
    }
}

TEST(AdminDelete, PlanNamesItemsOthersOwnAndTheirRisks) {
    if (geteuid() != 0) GTEST_SKIP() << "giving files to other users needs root";
    support::FixtureHome home;
    const std::string h = home.home();
    home.text(".Trash/mine/file", "mine");
    home.text(".Trash/Driver.kext/Contents/x", "k");
    home.text(".Trash/helper/bin/tool", "t");
    home.text(".Trash/both/a/setuid", "s");
    home.text(".Trash/both/a/Late.kext", "k");
    home.text(".Trash/linked/setgid-only", "g");
    home.text(".Trash/quiet/file", "q");
    home.symlink(".Trash/quiet/setuid-link", "/nonexistent");
    for (const char* item : {"Driver.kext", "helper", "both", "linked", "quiet"})
        chown_tree(h + "/.Trash/" + item, 502);
    chmod((h + "/.Trash/helper/bin/tool").c_str(), 04755);
    chmod((h + "/.Trash/both/a/setuid").c_str(), 04755);
    chmod((h + "/.Trash/linked/setgid-only").c_str(), 02755);

    const AdminPlan plan = plan_admin_delete({
        h + "/.Trash/mine",
        h + "/.Trash/Driver.kext",
        h + "/Documents",
        h + "/.Trash/helper",
        h + "/.Trash/both",
        h + "/.Trash/linked",
        h + "/.Trash/quiet",
    });
    EXPECT_THAT(plan.targets, ElementsAre(h + "/.Trash/Driver.kext", h + "/.Trash/helper", h + "/.Trash/both",
                                          h + "/.Trash/linked", h + "/.Trash/quiet"));
    EXPECT_THAT(plan.names, ElementsAre("Driver.kext", "helper", "both", "linked", "quiet"));
    const std::string kext = "holds a kernel extension, part of macOS itself";
    const std::string helper = "holds a helper that runs with system privileges";
    ASSERT_EQ(plan.risks.size(), 4u);
    EXPECT_EQ(plan.risks[0], (AdminRisk{"Driver.kext", kext}));
    EXPECT_EQ(plan.risks[1], (AdminRisk{"helper", helper}));
    EXPECT_EQ(plan.risks[2].name, "both");  // whichever the walk meets first
    EXPECT_EQ(plan.risks[3], (AdminRisk{"linked", helper}));

    // Through the command table, as JSON.
    support::FakeApp app;
    std::optional<commands::Outcome> reply;
    commands::handle(commands::table(), app, "plan_admin_delete", {{"paths", Json::array()}},
                     [&](commands::Outcome o) { reply = o; });
    ASSERT_TRUE(reply && reply->has_value());
    EXPECT_EQ(json::dump(**reply), R"({"targets":[],"names":[],"risks":[]})");
    std::optional<commands::Outcome> refused;
    commands::handle(commands::table(), app, "delete_trash_items_as_admin", {{"paths", Json::array()}},
                     [&](commands::Outcome o) { refused = o; });
    ASSERT_TRUE(refused && !refused->has_value());
    EXPECT_EQ(refused->error(), "Nothing to remove.");
}

}  // namespace
