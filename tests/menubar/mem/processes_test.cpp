// Which process Quvel may ask to quit, and how the process asked is matched to the one listed.
#include "menubar/mem/processes.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using menubar::mem::Asker;
using menubar::mem::ProcessIdentity;
using platform::ProcessFacts;

ProcessFacts facts(std::int32_t pid, std::uint32_t uid, std::int32_t parent, bool kernel = false) {
    return ProcessFacts{pid, 7000, "/Applications/Notes.app/Contents/MacOS/Notes", uid, parent, kernel};
}

TEST(QuitRefusal, OnlyTheUsersOwnProgramsOutsideQuvelsFamily) {
    // Quvel is 500 of user 501; 600 is its web process, 700 a process that 600 started.
    const std::map<std::int32_t, std::int32_t> parents = {{600, 500}, {700, 600}, {800, 1}, {500, 90}, {90, 1}};
    Asker quvel{500, 501, [&](std::int32_t pid) -> std::optional<std::int32_t> {
                    auto found = parents.find(pid);
                    if (found == parents.end()) return std::nullopt;
                    return found->second;
                }};
    struct Case {
        ProcessFacts facts;
        std::optional<std::string> refusal;
    };
    const Case cases[] = {
        {facts(800, 501, 1), std::nullopt},
        {facts(801, 501, 800), std::nullopt},
        {facts(1, 501, 0), "That is not a process Quvel will signal."},
        {facts(0, 0, 0), "That is not a process Quvel will signal."},
        {facts(2, 0, 0, true), "That is not a process Quvel will signal."},
        {facts(900, 501, 2, true), "That is not a process Quvel will signal."},
        {facts(500, 501, 90), "Quvel will not quit itself from here."},
        {facts(600, 501, 500), "Quvel will not quit itself from here."},
        {facts(701, 501, 700), "Quvel will not quit itself from here."},
        {facts(802, 0, 1), "Quvel only quits your own apps."},
        {facts(803, 65534, 800), "Quvel only quits your own apps."},
        // A parent that cannot be read ends the search: not Quvel's.
        {facts(804, 501, 4242), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(menubar::mem::refusal(c.facts, quvel), c.refusal) << c.facts.pid;

    // A loop in what was read ends the search too.
    Asker looping{500, 501, [](std::int32_t pid) -> std::optional<std::int32_t> { return pid == 10 ? 11 : 10; }};
    EXPECT_EQ(menubar::mem::refusal(facts(805, 501, 10), looping), std::nullopt);
}

TEST(SameProcess, IdStartTimeAndProgramMustAllMatch) {
    const ProcessFacts now{4242, 7000, "/Applications/Notes.app/Contents/MacOS/Notes", 501, 1, false};
    struct Case {
        ProcessIdentity listed;
        bool same;
    };
    const Case cases[] = {
        {{4242, 7000, "/Applications/Notes.app/Contents/MacOS/Notes"}, true},
        {{4242, 6999, "/Applications/Notes.app/Contents/MacOS/Notes"}, false},
        {{4242, 7000, "/Applications/Editor.app/Contents/MacOS/Editor"}, false},
        {{4243, 7000, "/Applications/Notes.app/Contents/MacOS/Notes"}, false},
        {{4242, 7000, ""}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(menubar::mem::same_process(c.listed, now), c.same) << c.listed.start_time;
    // A program path that is not UTF-8 is listed with its invalid bytes replaced.
    ProcessFacts odd = now;
    odd.executable = "/opt/caf\xe9/run";
    EXPECT_TRUE(menubar::mem::same_process({4242, 7000, "/opt/caf\xef\xbf\xbd/run"}, odd));
    // No program that can be read is no match, even against an empty listing.
    ProcessFacts unreadable = now;
    unreadable.executable.clear();
    EXPECT_FALSE(menubar::mem::same_process({4242, 7000, ""}, unreadable));
}

TEST(MainProgram, IsDirectlyInTheBundlesContentsMacOS) {
    struct Case {
        std::string bundle, path;
        bool main;
    };
    const Case cases[] = {
        {"/Applications/Slack.app", "/Applications/Slack.app/Contents/MacOS/Slack", true},
        {"/Applications/Slack.app", "/Applications/Slack.app/Contents/MacOS/Launcher", true},
        {"/Applications/Slack.app",
         "/Applications/Slack.app/Contents/Frameworks/Slack Helper.app/Contents/MacOS/Slack Helper", false},
        {"/Applications/Slack.app", "/Applications/Slack.app/Contents/MacOS/", false},
        {"/Applications/Slack.app", "/Applications/Slack.app/Contents/MacOS/bin/tool", false},
        {"/Applications/Slack.app", "/Applications/Slack.appx/Contents/MacOS/Slack", false},
        {"/Applications/Slack.app", "/Applications/Slack.app/Contents/Resources/Slack", false},
        {"", "/usr/bin/slack", false},
    };
    for (const auto& c : cases) EXPECT_EQ(menubar::mem::main_program_of(c.bundle, c.path), c.main) << c.path;
}

}  // namespace
