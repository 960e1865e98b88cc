// The Linux `open` stand-in, built once more to hand over to a fixture opener beside itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "support/fixture_home.h"
#include "support/fixture_tool.h"
#include "sysbin.h"

namespace {

using namespace std::chrono_literals;
using support::FixtureTool;
using Calls = FixtureTool::Calls;

class OpenStandin : public testing::Test {
protected:
    void SetUp() override {
        // The folder sits under a home created for this test, so copy_file never finds an earlier
        // copy at the destination.
        folder_ = home.root() + "/open-case";
        std::filesystem::create_directories(folder_);
        std::filesystem::copy_file(QUVEL_OPEN_UNDER_TEST, folder_ + "/open");
        // After the redirect, sysbin::cmd("open") resolves to this copy, and the copy finds the
        // fixture opener created next to it.
        sysbin::testing::redirect("open", folder_ + "/open");
        opener = std::make_unique<FixtureTool>("xdg-open", folder_, FixtureTool::Registry::leave);
    }

    // A run that yields no value records a failure and returns a default Output, so the caller's
    // own checks still run and fail.
    sysbin::Output open(std::vector<std::string> args) {
        auto command = sysbin::cmd("open");
        command.args = std::move(args);
        auto output = sysbin::run(command, 60s);
        EXPECT_TRUE(output.has_value());
        return output.value_or(sysbin::Output{});
    }

    support::FixtureHome home;
    std::unique_ptr<FixtureTool> opener;

private:
    std::string folder_;
};

// Calls accumulate over all cases and are compared once at the end, so the order of cases is the
// order of hand-overs. For example, "-R" with the screenshot hands over its folder, Desktop, and
// "-R" with ".Trash/" hands over the home, so the trailing slash does not leave .Trash itself as
// the result.
TEST_F(OpenStandin, HandsAddressesFilesAndFoldersToTheOpener) {
    const std::string file = home.file("Downloads/Quvel-1.0.8.pdf", 10);
    const std::string folder = home / ".Trash";
    const std::string shot = home.file("Desktop/Screenshot 2024-01-01 at 10.00.00.png", 10);
    struct Case {
        std::vector<std::string> args;
        std::string handed;
    };
    const Case cases[] = {
        {{"https://quvel.example.com/support"}, "https://quvel.example.com/support"},
        {{"HTTPS://quvel.example.com/download"}, "HTTPS://quvel.example.com/download"},
        {{"mailto:help@quvel.example.com?subject=Quvel"}, "mailto:help@quvel.example.com?subject=Quvel"},
        {{file}, file},
        {{folder}, folder},
        {{"-R", shot}, home / "Desktop"},
        {{"-R", folder + "/"}, home.home()},
    };
    Calls expected;
    for (const auto& c : cases) {
        auto output = open(c.args);
        // Printing the last argument and stderr shows which case failed.
        EXPECT_EQ(output.status, 0) << c.args.back() << ": " << output.err;
        EXPECT_EQ(output.err, "");
        expected.push_back({c.handed});
    }
    EXPECT_EQ(opener->calls(), expected);
}

// Every case must exit with status 1, and no case may reach the opener, not even one where an
// earlier argument is valid.
TEST_F(OpenStandin, RefusesWhatAMacWithoutTheApplicationRefusesAndOpensNothing) {
    const std::string missing = home / "Downloads/gone.dmg";
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{"-a", "Activity Monitor"}, "Unable to find application named 'Activity Monitor'\n"},
        {{"-a", "Finder", home.home()}, "Unable to find application named 'Finder'\n"},
        {{"x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles"},
         "No application knows how to open URL "
         "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles (Error "
         "Domain=NSOSStatusErrorDomain Code=-10814 \"kLSApplicationNotFoundErr: E.g. no application claims the "
         "file\").\n"},
        {{missing}, "The file " + missing + " does not exist.\n"},
        {{"-R", missing}, "The file " + missing + " does not exist.\n"},
        {{home.home(), missing}, "The file " + missing + " does not exist.\n"},  // checked before opening any
    };
    for (const auto& c : cases) {
        auto output = open(c.args);
        EXPECT_EQ(output.status, 1) << c.args.back();
        EXPECT_EQ(output.err, c.err);
    }
    // Only https and mailto addresses were handed over above, so these schemes must be refused.
    // Only the start of the message is fixed for them.
    for (std::string address : {"http://quvel.example.com", "file:///etc/passwd", "javascript:alert(1)",
                                "x-apple-helpviewer://x", "vnc://host"}) {
        auto output = open({address});
        EXPECT_EQ(output.status, 1) << address;
        EXPECT_THAT(output.err, testing::StartsWith("No application knows how to open URL " + address)) << address;
    }
    // The cases are an empty list, -e with a folder, and -a with no name; only their status is
    // checked.
    for (auto args : std::vector<std::vector<std::string>>{{}, {"-e", home.home()}, {"-a"}}) {
        EXPECT_EQ(open(args).status, 1);
    }
    EXPECT_EQ(opener->call_count(), 0u);
}

// The executable script is handed to the opener as a path like any file. The marker can only exist
// if the script ran.
TEST_F(OpenStandin, NeverRunsWhatItIsGiven) {
    const std::string marker = home / "ran";
    const std::string script = home.text("Downloads/installer.sh", "#!/bin/sh\ntouch '" + marker + "'\n");
    chmod(script.c_str(), 0755);
    EXPECT_EQ(open({script}).status, 0);
    EXPECT_EQ(opener->calls(), (Calls{{script}}));
    struct stat st;
    // lstat is used so that even a dangling link at the marker counts as the script having run.
    EXPECT_NE(lstat(marker.c_str(), &st), 0);
}

// Opening a disk image mounts it on a Mac; here it is only shown in its folder, so no
// opener that mounts images or runs what they hold is ever handed one.
TEST_F(OpenStandin, ShowsADiskImageInItsFolderInsteadOfOpeningIt) {
    // Both the upper-case .ISO and the .sparsebundle folder go to their parent folders.
    // notes.dmg.txt ends in .txt, so it is handed over itself.
    const std::string image = home.file("Library/Caches/quvel-update/Quvel-1.0.8.dmg", 10);
    const std::string iso = home.file("Downloads/Installer.ISO", 10);
    const std::string bundle = home.folder("Downloads/Backup.sparsebundle");
    const std::string lookalike = home.file("Downloads/notes.dmg.txt", 10);
    for (const auto& target : {image, iso, bundle, lookalike}) EXPECT_EQ(open({target}).status, 0) << target;
    EXPECT_EQ(opener->calls(), (Calls{{home / "Library/Caches/quvel-update"}, {home / "Downloads"}, {home / "Downloads"},
                                      {lookalike}}));
}

// As the two runs below show, the opener's status 4 applies to the first call and the 120s delay
// to the second.
TEST_F(OpenStandin, ReportsAFailingOpenerAndDoesNotWaitForOneThatStays) {
    // The opener that stays would hold a waiting caller far past the bound, busy machine or not.
    opener->set_status(4, 1).set_delay(120s, 2);
    EXPECT_EQ(open({"https://quvel.example.com/feedback"}).status, 1);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(open({"https://quvel.example.com/feedback"}).status, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);
    EXPECT_EQ(opener->call_count(), 2u);
}

}  // namespace
