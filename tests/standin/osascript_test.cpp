// The Linux osascript stand-in, built once more to hand administrator commands to a fixture
// polkit tool beside itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "scripts.h"
#include "support/files.h"
#include "support/fixture_home.h"
#include "support/fixture_tool.h"
#include "sysbin.h"

namespace {

using namespace std::chrono_literals;
using support::FixtureTool;

class OsascriptStandin : public testing::Test {
protected:
    void SetUp() override {
        folder_ = home.root() + "/osascript-case";
        std::filesystem::create_directories(folder_);
        std::filesystem::copy_file(QUVEL_OSASCRIPT_UNDER_TEST, folder_ + "/osascript");
        sysbin::testing::redirect("osascript", folder_ + "/osascript");
        pkexec = std::make_unique<FixtureTool>("pkexec", folder_, FixtureTool::Registry::leave);
    }

    sysbin::Output run(std::vector<std::string> args) {
        auto command = sysbin::cmd("osascript");
        command.args = std::move(args);
        auto output = sysbin::run(command, 10s);
        EXPECT_TRUE(output.has_value());
        return output.value_or(sysbin::Output{});
    }

    // The range covers the whole source. For example, a 20-character source gives "0:20: execution
    // error: User canceled. (-128)\n".
    std::string cancelled(const std::string& source) {
        return "0:" + std::to_string(source.size()) + ": execution error: User canceled. (-128)\n";
    }

    support::FixtureHome home;
    std::unique_ptr<FixtureTool> pkexec;
    std::string folder_;
};

TEST_F(OsascriptStandin, RunsTheAdministratorCommandThroughPolkit) {
    const std::string command = R"(/usr/bin/printf '%s' "a \"quoted\" \\ word")";
    const std::string source = scripts::admin_source(command);
    EXPECT_EQ(source, R"(do shell script "/usr/bin/printf '%s' \"a \\\"quoted\\\" \\\\ word\"" with administrator privileges)");
    pkexec->set_stdout("done\n");
    auto ok = run({"-e", source});
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out, "done\n");
    EXPECT_EQ(pkexec->calls(), (FixtureTool::Calls{{"/bin/sh", "-c", command}}));

    // Dismissed, or not authorised: a cancelled prompt.
    for (int refused : {126, 127}) {
        // Statuses 126 and 127 both map to the cancelled message, never to the command's own
        // error.
        pkexec->set_status(refused);
        auto answer = run({"-e", source});
        EXPECT_EQ(answer.status, 1);
        EXPECT_EQ(answer.err, cancelled(source));
    }

    // The command itself fails: AppleScript's error with the command's words and status.
    pkexec->set_status(1).set_stderr("rm: /x: Operation not permitted\n");
    // The error text is the command's stderr without its newline, followed by the command's status
    // in parentheses.
    auto failed = run({"-e", source});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err, "0:" + std::to_string(source.size()) +
                              ": execution error: rm: /x: Operation not permitted (1)\n");

    // Without polkit there is no one to ask.
    std::filesystem::remove(pkexec->path());
    auto alone = run({"-e", source});
    EXPECT_EQ(alone.status, 1);
    EXPECT_EQ(alone.err, cancelled(source));
}

TEST_F(OsascriptStandin, RunsEachRunOfTheTrashRemovalThroughPolkit) {
    const std::string trash = home / ".Trash";
    std::vector<std::string> args;
    for (const auto& line : scripts::trash_removal_lines()) {
        args.push_back("-e");
        args.push_back(line);
    }
    // The arguments include a quote, a leading dash and "/" to check that they reach pkexec only
    // inside the commands built by the scripts library.
    const std::vector<std::string> arguments = {trash, "1:2", home.tmp(), "1:6", "1:7,1:8", "1:3", "./it's", "1:4", "./-rf",
                                                "/", "1:5", "./b"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    auto ok = run(args);
    EXPECT_EQ(ok.status, 0) << ok.err;
    auto commands = scripts::trash_removal_commands(arguments);
    ASSERT_TRUE(commands);
    ASSERT_EQ(commands->size(), 2u);
    EXPECT_EQ(pkexec->calls(), (FixtureTool::Calls{{"/bin/sh", "-c", (*commands)[0]}, {"/bin/sh", "-c", (*commands)[1]}}));

    // The first run refused ends the script: the second is never asked for.
    pkexec->set_status(126, 3);
    auto refused = run(args);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, cancelled(scripts::trash_removal_source()));
    EXPECT_EQ(pkexec->call_count(), 3u);

    // A later run refused or failing ends the script too, its error followed by the reports of
    // the runs before it, which did run.
    const std::string source = scripts::trash_removal_source();
    // Call 4 succeeds and prints its report. Call 5 is refused, so the message is "User canceled."
    // followed by that report, then -128.
    pkexec->set_stdout("quvel-run 3 ok gg 1/0,2/0 -\n", 4).set_status(126, 5);
    auto later = run(args);
    EXPECT_EQ(later.status, 1);
    EXPECT_EQ(later.err, "0:" + std::to_string(source.size()) +
                             ": execution error: User canceled.\nquvel-run 3 ok gg 1/0,2/0 - (-128)\n");
    // Call 6 reports, then call 7 fails with status 1. Its stderr comes first and call 6's report
    // follows, and run_reports recovers that report from the error text alone.
    pkexec->set_stdout("quvel-run 3 ok gk 1/0,0/9 78\n", 6).set_status(1, 7).set_stderr("unshare failed\n", 7);
    auto failed = run(args);
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err, "0:" + std::to_string(source.size()) +
                              ": execution error: unshare failed\nquvel-run 3 ok gk 1/0,0/9 78 (1)\n");
    EXPECT_EQ(scripts::run_reports(failed.err),
              (std::vector<scripts::RunReport>{{3, scripts::TrashState::ok, "gk", {{1, 0}, {0, 9}}, "x"}}));
    EXPECT_EQ(pkexec->call_count(), 7u);

    // The same script with a statement more or less is not ours.
    std::vector<std::string> changed = args;
    changed[1] += " ";
    EXPECT_EQ(run(changed).status, 1);
    EXPECT_EQ(pkexec->call_count(), 7u);
}

TEST_F(OsascriptStandin, MovesWhatFinderIsAskedToAndNothingElse) {
    const std::string h = home.home();
    home.text("Downloads/it's \"here\"", "x");
    std::vector<std::string> finder;
    for (auto line : scripts::FINDER_TRASH_LINES) {
        finder.push_back("-e");
        finder.push_back(std::string(line));
    }
    auto with = [&](std::vector<std::string> extra) {
        auto args = finder;
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };
    // The name keeps its quote characters and arrives in .Trash unchanged.
    auto moved = run(with({h + "/Downloads/it's \"here\""}));
    EXPECT_EQ(moved.status, 0) << moved.err;
    EXPECT_EQ(support::bytes_of(h + "/.Trash/it's \"here\""), "x");

    // A path through a link is not where it says: Finder's stand-in does not follow it.
    home.text("Music/song", "song");
    // Via links to Music, so the path through Via must be refused and the song left in place.
    home.symlink("Via", h + "/Music");
    auto linked = run(with({h + "/Via/song"}));
    EXPECT_EQ(linked.status, 1);
    EXPECT_EQ(support::bytes_of(h + "/Music/song"), "song");

    auto missing = run(with({h + "/Downloads/none"}));
    EXPECT_EQ(missing.status, 1);
    EXPECT_THAT(missing.err, testing::HasSubstr("execution error: Finder got an error: Couldn't move " + h +
                                                "/Downloads/none to the Trash: No such file or directory"));

    home.text("Downloads/a", "a");
    home.text("Downloads/b", "b");
    // Each of these differs from the known Finder script or the exact admin form: no path, two
    // paths, a different statement, string concatenation, an extra argument, no privileges, or no
    // script at all.
    const std::vector<std::vector<std::string>> unknown = {
        with({}),
        with({h + "/Downloads/a", h + "/Downloads/b"}),
        {"-e", "tell application \"Finder\" to delete POSIX file \"" + h + "/Downloads/a\""},
        {"-e", "do shell script \"rm " + h + "/Downloads/a\" & \"\" with administrator privileges"},
        {"-e", scripts::admin_source("rm " + h + "/Downloads/a"), "extra"},
        {"-e", "do shell script \"rm " + h + "/Downloads/a\""},
        {h + "/Downloads/a"},
        {},
    };
    for (const auto& args : unknown) EXPECT_EQ(run(args).status, 1);
    // No case reaches pkexec, and both files keep their contents.
    EXPECT_EQ(pkexec->call_count(), 0u);
    EXPECT_EQ(support::bytes_of(h + "/Downloads/a"), "a");
    EXPECT_EQ(support::bytes_of(h + "/Downloads/b"), "b");
}

}  // namespace
