#include "clean/admin_delete.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "clean/log.h"
#include "commands/dispatch.h"
#include "scripts.h"
#include "support/child.h"
#include "support/fake_app.h"
#include "support/files.h"
#include "support/fixture_home.h"
#include "support/hostile.h"
#include "support/fixture_osascript.h"

namespace {

using clean::admin_delete::AdminPlan;
using clean::admin_delete::AdminRisk;
using clean::admin_delete::delete_trash_items_as_admin;
using clean::admin_delete::plan_admin_delete;
using support::bytes_of;
using support::present;
using testing::ElementsAre;

constexpr uid_t NOBODY = 65534;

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

std::string admin_line(const std::string& name, const std::string& path) {
    return fmt::format("ADMIN-DELETE|{}|{}|0|removed with an administrator password", name, path);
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

TEST(AdminDelete, ItemsGoAsArgumentsAndAreRemovedByNameInsideTheCheckedTrash) {
    support::FixtureHome home;
    const std::string h = home.home();
    home.text(".Trash/a file", "a");
    home.text(".Trash/folder/inner", "inner");
    home.text("Music/kept/song", "song");
    home.symlink(".Trash/link", h + "/Music/kept");
    support::FixtureOsascript osascript("approve");

    const std::vector<std::string> paths = {h + "/.Trash/a file", h + "//.Trash/folder/", h + "/.Trash/link/"};
    auto answer = delete_trash_items_as_admin(paths);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, 3u);

    // One call, the script fixed, the Trash's real path and single names as its arguments.
    EXPECT_EQ(osascript.calls(), (support::FixtureTool::Calls{removal_call({h + "/.Trash", "a file", "folder", "link"})}));
    // The link goes as the link, never through it.
    EXPECT_TRUE(support::names_in(h + "/.Trash").empty());
    EXPECT_EQ(bytes_of(h + "/Music/kept/song"), "song");
    EXPECT_TRUE(staging_left(home.tmp()).empty());
    EXPECT_THAT(admin_lines(), ElementsAre(admin_line("a file", h + "/.Trash/a file"),
                                           admin_line("folder", h + "//.Trash/folder/"),
                                           admin_line("link", h + "/.Trash/link/")));
}

// The AppleScript text `set runHead to "..." & trashFolder` evaluated as AppleScript would,
// with `trash` for trashFolder: what macOS runs is what the fixtures run.
std::string evaluated_head(const std::string& statement, const std::string& trash) {
    const std::string head = "set runHead to ";
    EXPECT_TRUE(statement.starts_with(head));
    std::string out;
    for (std::size_t at = head.size(); at < statement.size();) {
        if (statement.compare(at, 3, " & ") == 0) {
            at += 3;
        } else if (statement.compare(at, 11, "trashFolder") == 0) {
            out += trash;
            at += 11;
        } else {
            EXPECT_EQ(statement[at], '"') << statement.substr(at);
            for (++at; at < statement.size() && statement[at] != '"'; ++at) {
                if (statement[at] == '\\') ++at;
                out += statement[at];
            }
            ++at;
        }
    }
    return out;
}

TEST(AdminDelete, TheShellCommandsQuoteEveryNameAsOneWordRelativeToTheTrashAndStayOnItsDisk) {
    using scripts::quoted_form;
    EXPECT_EQ(quoted_form("it's"), "'it'\\''s'");
    EXPECT_EQ(quoted_form(""), "''");
    auto commands = scripts::trash_removal_commands({"/U/a b/.Trash", "-rf", "x'y", "/", "z"});
    ASSERT_TRUE(commands);
    ASSERT_EQ(commands->size(), 2u);
    // Each run is one shell given the Trash, its first item's place among the arguments (the
    // Trash is 1) and its names, each one word relative to the Trash; its script is fixed.
    const std::string first = " '/U/a b/.Trash' 2 './-rf' './x'\\''y'";
    const std::string second = " '/U/a b/.Trash' 5 './z'";
    ASSERT_TRUE((*commands)[0].ends_with(first)) << (*commands)[0];
    ASSERT_TRUE((*commands)[1].ends_with(second)) << (*commands)[1];
    const std::string head = (*commands)[0].substr(0, (*commands)[0].size() - first.size());
    EXPECT_EQ((*commands)[1].substr(0, (*commands)[1].size() - second.size()), head);
    // Linux: the shell runs in a mount namespace of its own, where the Trash is mounted over
    // itself before anything is removed, and rm keeps to one file system.
    EXPECT_THAT(head, testing::StartsWith("exec /usr/bin/unshare --mount --propagation private -- /bin/sh -c '"));
    EXPECT_THAT(head, testing::EndsWith("' sh"));
    EXPECT_THAT(head, testing::HasSubstr("cd -P -- \"$T\" && [ \"$(pwd -P)\" = \"$T\" ] && [ ! -L \"$T\" ] || said moved;"));
    EXPECT_THAT(head, testing::HasSubstr("/bin/mount -n --no-canonicalize --bind . ."));
    EXPECT_THAT(head, testing::HasSubstr("/bin/rm -rf --one-file-system -- \"$@\""));
    // The script is one word: no single quote of its own, no name in it.
    EXPECT_EQ(std::count(head.begin(), head.end(), '\''), 2);
    EXPECT_EQ(scripts::trash_removal_commands({}), std::nullopt);

    // The script macOS runs builds the same command: its head with the Trash's quoted form.
    const auto& lines = scripts::trash_removal_lines();
    auto statement = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("set runHead"); });
    ASSERT_NE(statement, lines.end());
    EXPECT_EQ(evaluated_head(*statement, quoted_form("/U/a b/.Trash")), head + " " + quoted_form("/U/a b/.Trash"));

    // What root runs: every program named, and nothing else.
    EXPECT_THAT(scripts::trash_removal_programs(),
                testing::UnorderedElementsAre("/bin/sh", "/bin/ls", "/bin/rm", "/usr/bin/od", "/usr/bin/unshare", "/bin/mount"));
}

TEST(AdminDelete, RunReportsAreReadOnlyInTheirOwnShape) {
    using scripts::RunReport;
    using scripts::TrashState;
    EXPECT_EQ(scripts::run_reports("quvel-run 2 ok gak -\rquvel-run 6 moved - -\nquvel-run 9 unreadable - -\n"),
              (std::vector<RunReport>{{2, TrashState::ok, "gak", ""}, {6, TrashState::moved, "", ""}, {9, TrashState::unreadable, "", ""}}));
    // What rm said travels as hex: a name in it that reads like a report stays a name.
    const std::string said = "rm: './x\nquvel-run 2 ok ggg -': Permission denied";
    std::string hex;
    for (unsigned char c : said) hex += fmt::format("{:02x}", c);
    EXPECT_EQ(scripts::run_reports("quvel-run 2 ok kg " + hex), (std::vector<RunReport>{{2, TrashState::ok, "kg", said}}));
    // On a failure the script error's code follows the report on its line, and stays.
    const std::string err = "0:9: execution error: User canceled.\nquvel-run 2 ok g -\nquvel-run 5 ok gg - (-128)\n";
    EXPECT_EQ(scripts::run_reports(err), (std::vector<RunReport>{{2, TrashState::ok, "g", ""}, {5, TrashState::ok, "gg", ""}}));
    EXPECT_EQ(clean::admin_delete::refusal_of(scripts::without_reports(err)), "Cancelled. Nothing was removed.");
    // The sentences come from the codes alone.
    using clean::admin_delete::refusal_of;
    EXPECT_EQ(refusal_of(RunReport{2, TrashState::ok, "gag", said}), std::nullopt);
    EXPECT_EQ(refusal_of(RunReport{2, TrashState::ok, "gk", "rm: ./b: Operation not permitted\nmore"}),
              "macOS refused: rm: ./b: Operation not permitted");
    EXPECT_EQ(refusal_of(RunReport{2, TrashState::ok, "k", ""}), "macOS refused: no details");
    EXPECT_EQ(refusal_of(RunReport{2, TrashState::moved, "", ""}), "macOS refused: The Trash is not the folder that was checked.");
    EXPECT_EQ(refusal_of(RunReport{2, TrashState::aside, "", ""}),
              "macOS refused: The disks mounted in the Trash could not be set aside.");
    EXPECT_THAT(refusal_of(RunReport{2, TrashState::unreadable, "", ""}),
                testing::Optional(testing::StartsWith("macOS blocked this even with your password. Quvel needs Full Disk Access")));
    // Anything else shaped almost like one is not one.
    for (const char* line : {"quvel-run 2 ok gx -", "quvel-run 2 gone g -", "quvel-run 2 ok g 7", "quvel-run 2 ok g zz",
                             "quvel-run x ok g -", "quvel-run 2 ok g", "quvel-run 2 ok  -", " quvel-run 2 ok g -",
                             "present from 2: 2", "quvel-run 2 ok g -x"})
        EXPECT_TRUE(scripts::run_reports(line).empty()) << line;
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

    auto answer = delete_trash_items_as_admin(paths);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, odd.size());
    std::vector<std::string> arguments = {h + "/.Trash"};
    arguments.insert(arguments.end(), odd.begin(), odd.end());
    EXPECT_EQ(osascript.calls(), (support::FixtureTool::Calls{removal_call(arguments)}));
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

    auto answer = delete_trash_items_as_admin(paths);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, 1100u);
    EXPECT_THAT(support::names_in(h + "/.Trash"), ElementsAre("kept"));
    EXPECT_EQ(admin_lines().size(), 1100u);

    // Every name once, in order, across calls of the fixed script; "/" only between runs,
    // and each run's command within what one argument may hold.
    auto calls = osascript.calls();
    ASSERT_EQ(calls.size(), 2u);
    std::vector<std::string> seen;
    std::size_t runs = 0;
    for (const auto& call : calls) {
        const std::size_t fixed = 2 * scripts::trash_removal_lines().size();
        ASSERT_GT(call.size(), fixed + 1);
        std::vector<std::string> arguments(call.begin() + static_cast<std::ptrdiff_t>(fixed), call.end());
        EXPECT_EQ(std::vector<std::string>(call.begin(), call.begin() + static_cast<std::ptrdiff_t>(fixed)),
                  removal_call({}));
        EXPECT_EQ(arguments.front(), h + "/.Trash");
        auto commands = scripts::trash_removal_commands(arguments);
        ASSERT_TRUE(commands);
        runs += commands->size();
        for (const auto& command : *commands) EXPECT_LT(command.size(), 128u * 1024);
        for (std::size_t i = 1; i < arguments.size(); ++i)
            if (arguments[i] != "/") seen.push_back(arguments[i]);
    }
    EXPECT_GT(runs, calls.size());
    EXPECT_EQ(seen, names);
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
    EXPECT_EQ(delete_trash_items_as_admin(one).error(),
              "macOS refused: 0:99: execution error: rm: a: Operation not permitted (1)" + removed);
    EXPECT_FALSE(present(h + "/.Trash/x"));
    EXPECT_THAT(admin_lines(), ElementsAre(admin_line("x", h + "/.Trash/x")));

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

        auto answer = delete_trash_items_as_admin({h + "/.Trash/kept", h + "/.Trash/vanishing"});
        EXPECT_EQ(answer.has_value(), c.what == "success") << c.what;
        EXPECT_FALSE(present(h + "/.Trash/vanishing")) << c.what;
        if (c.removed) {
            EXPECT_FALSE(present(h + "/.Trash/kept")) << c.what;
            EXPECT_THAT(admin_lines(), ElementsAre(admin_line("kept", h + "/.Trash/kept"))) << c.what;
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

        auto answer = delete_trash_items_as_admin(paths);
        ASSERT_FALSE(answer) << c.what;
        auto calls = osascript.calls();
        ASSERT_EQ(calls.size(), 1u) << c.what;
        const auto parted = std::find(calls[0].begin(), calls[0].end(), "/");
        ASSERT_NE(parted, calls[0].end()) << c.what;
        ASSERT_EQ(std::count(calls[0].begin(), calls[0].end(), "/"), 1) << c.what;
        const std::size_t first_run = static_cast<std::size_t>(parted - calls[0].begin()) -
                                      (2 * scripts::trash_removal_lines().size() + 1);

        std::vector<std::string> lines, left = {"kept"};
        for (std::size_t i = 1; i < paths.size(); ++i) {
            const std::string name = paths[i].substr(paths[i].rfind('/') + 1);
            if (i < first_run || c.second_ran) {
                lines.push_back(admin_line(name, paths[i]));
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

    auto answer = delete_trash_items_as_admin(
        {h + "/.Trash/x", h + "/.Trash/y/", h + "//.Trash/x", h + "/.Trash/y", h + "/.Trash/x again", h + "/.Trash/x"});
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, 3u);
    EXPECT_EQ(osascript.calls(), (support::FixtureTool::Calls{removal_call({h + "/.Trash", "x", "y", "x again"})}));
    EXPECT_THAT(admin_lines(), ElementsAre(admin_line("x", h + "/.Trash/x"), admin_line("y", h + "/.Trash/y/"),
                                           admin_line("x again", h + "/.Trash/x again")));
    EXPECT_THAT(support::names_in(h + "/.Trash"), ElementsAre("kept"));
}

TEST(AdminDelete, PartialRemovalIsStillLogged) {
    if (geteuid() != 0) GTEST_SKIP() << "giving files to root and another user needs root";
    support::FixtureHome home;
    const std::string h = home.home();
    home.text(".Trash/a", "a");
    home.text(".Trash/b/sub/blocked", "blocked");
    support::FixtureOsascript osascript("approve");
    chown_tree(h, NOBODY);
    chown_tree(home.tmp(), NOBODY);
    chown_tree(osascript.folder(), NOBODY);
    // The user may not empty a folder that belongs to root.
    lchown((h + "/.Trash/b/sub").c_str(), 0, 0);
    lchown((h + "/.Trash/b/sub/blocked").c_str(), 0, 0);
    support::open_path_to_others(h + "/.Trash/b/sub");
    support::open_path_to_others(home.tmp());
    support::open_path_to_others(osascript.folder());

    std::string answer = support::in_child(
        [&] {
            auto result = delete_trash_items_as_admin({h + "/.Trash/a", h + "/.Trash/b"});
            return result ? std::to_string(*result) : result.error();
        },
        true);
    // What rm said of the item it could not remove, as root's report carried it.
    EXPECT_EQ(answer, "macOS refused: /bin/rm: cannot remove './b/sub/blocked': Permission denied 1 item was removed for "
                      "good before that.");
    EXPECT_FALSE(present(h + "/.Trash/a"));
    EXPECT_EQ(bytes_of(h + "/.Trash/b/sub/blocked"), "blocked");
    EXPECT_THAT(admin_lines(), ElementsAre(admin_line("a", h + "/.Trash/a")));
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

        std::string answer = support::in_child(
            [&] {
                auto result = delete_trash_items_as_admin(paths);
                return result ? std::to_string(*result) : result.error();
            },
            true);
        EXPECT_THAT(answer, testing::StartsWith("macOS refused: /bin/rm: cannot remove './"));
        EXPECT_THAT(answer, testing::HasSubstr("/sub/blocked': Permission denied"));
        EXPECT_THAT(answer, testing::EndsWith(" 1 item was removed for good before that."));
        EXPECT_FALSE(present(h + "/.Trash/plain"));
        for (const auto& name : blocked) EXPECT_EQ(bytes_of(h + "/.Trash/" + name + "/sub/blocked"), "blocked") << name;
        EXPECT_THAT(admin_lines(), ElementsAre(admin_line("plain", h + "/.Trash/plain")));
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
