#include "clean/removal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "clean/guard.h"
#include "clean/location.h"
#include "clean/policy.h"
#include "scan/docker.h"
#include "support/fixture_docker.h"
#include "support/child.h"
#include "support/fixture_home.h"
#include "support/fixture_tool.h"
#include "support/hostile.h"
#include "sysbin.h"

namespace {

namespace fs = std::filesystem;
using clean::removal::docker_prune;
using clean::removal::explain_io;
using safety::tiers::Tiers;

const std::string PERMISSION = "Belongs to another user or is locked: Quvel leaves it";
const std::string LOCKED = "It is locked: Quvel leaves it";
const std::string GONE = "Already gone. Something else removed it first.";

bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::string message(const clean::removal::Removed& removed) { return removed ? "success" : removed.error(); }

// The path located in a job of the current home, cleared as the green junk every path here
// is, then removed where it was found.
clean::removal::Removed remove(const std::string& path) {
    const clean::Ground ground(Tiers::with_real_home());
    clean::Target target = clean::locate(ground, path);
    if (!target.location) return std::unexpected(clean::guard::unreached(target));
    auto cleared = clean::policy::green_deletion(ground, std::move(target));
    if (!cleared) return std::unexpected(cleared.error());
    return clean::account::answer(clean::removal::remove(ground, *cleared));
}

clean::removal::Removed delete_green(const Tiers& tiers, const std::string& path) {
    const clean::Ground ground(tiers);
    auto cleared = clean::policy::green_deletion(ground, clean::locate(ground, path));
    if (!cleared) return std::unexpected(cleared.error());
    return clean::account::answer(clean::removal::delete_green(ground, *cleared));
}

TEST(Remove, TextThatNamesNoEntryIsNeverLocated) {
    support::FixtureHome home;
    home.file("Library/Caches/keep/file", 10);
    const std::string caches = home / "Library/Caches";
    const std::string cases[] = {
        caches + std::string("\0/keep", 6), "Library/Caches/keep", "", "/", caches + "/keep/..", caches + "/keep/../keep",
    };
    for (const auto& path : cases) EXPECT_EQ(message(remove(path)), "Refused: " + path + " is not a removable path");
    EXPECT_TRUE(exists(caches + "/keep/file"));
}

// Whether it never was there or left since it was judged, the answer is the one every route
// gives, and nothing is counted.
TEST(Remove, AMissingPathAndOneThatLeftSinceAreAlreadyGone) {
    support::FixtureHome home;
    for (std::string path : {home / "Library/Caches/none", home / "Library/Nowhere/none"})
        EXPECT_EQ(message(remove(path)), "Already gone. Something else removed it first.");

    const std::string left = home.file("Library/Caches/left", 10);
    home.file("Library/Caches/stays", 10);
    clean::testing::set_between([&](const clean::Location&) { ::unlink(left.c_str()); });
    auto removed = remove(left);
    clean::testing::set_between({});
    EXPECT_EQ(message(removed), GONE);
    EXPECT_TRUE(exists(home / "Library/Caches/stays"));
}

TEST(Remove, ALinkGoesAsTheLinkAloneAlsoWithATrailingSlash) {
    support::FixtureHome home;
    const std::string target = home.folder("Documents/project");
    home.file("Documents/project/report.txt", 5000);
    const std::string link = home.symlink("Library/Caches/to-project", target);
    const std::string second = home.symlink("Library/Caches/to-project-2", target);
    const std::string file_link = home.symlink("Library/Caches/to-report", target + "/report.txt");

    EXPECT_EQ(message(remove(link)), "success");
    EXPECT_EQ(message(remove(second + "/")), "success");
    EXPECT_EQ(message(remove(file_link)), "success");
    EXPECT_FALSE(exists(link));
    EXPECT_FALSE(exists(second));
    EXPECT_FALSE(exists(file_link));
    EXPECT_TRUE(exists(target + "/report.txt"));
    EXPECT_EQ(fs::file_size(target + "/report.txt"), 5000u);
}

TEST(Remove, AFolderGoesWithEverythingBelowItAndLinksInsideStayLinks) {
    support::FixtureHome home;
    const std::string outside = home.folder("Documents/outside");
    home.file("Documents/outside/keep.txt", 100);
    const std::string root = home.folder("Library/Caches/com.example");
    home.file("Library/Caches/com.example/a", 3000);
    home.file("Library/Caches/com.example/.hidden", 1);
    home.file("Library/Caches/com.example/deep/er/still/b", 10);
    home.folder("Library/Caches/com.example/empty");
    home.symlink("Library/Caches/com.example/to-outside", outside);
    home.symlink("Library/Caches/com.example/deep/to-keep", outside + "/keep.txt");
    home.symlink("Library/Caches/com.example/deep/dangling", "/no/such/place");
    home.symlink("Library/Caches/com.example/deep/up", "..");
    home.fifo("Library/Caches/com.example/deep/pipe");
    home.hard_link("Library/Caches/com.example/deep/er/second-name", "Documents/outside/keep.txt");
    const std::string sibling = home.file("Library/Caches/com.example-sibling/c", 10);
    const std::string plain = home.file("Library/Caches/single.bin", 10);

    EXPECT_EQ(message(remove(root)), "success");
    EXPECT_EQ(message(remove(plain)), "success");
    EXPECT_FALSE(exists(root));
    EXPECT_FALSE(exists(plain));
    EXPECT_TRUE(exists(sibling));
    EXPECT_TRUE(exists(outside + "/keep.txt"));
    EXPECT_EQ(fs::file_size(outside + "/keep.txt"), 100u);
    EXPECT_EQ(fs::hard_link_count(outside + "/keep.txt"), 1u);
}

// `depth` nested folders each holding a file, built by descriptors: the path is longer than
// PATH_MAX.
void deep_tree(const std::string& root, int depth) {
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int level = 0; level < depth; ++level) {
        int file = openat(fd, "file", O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(file, 0);
        close(file);
        std::string name = "a-folder-with-a-long-name-" + std::to_string(level);
        ASSERT_EQ(mkdirat(fd, name.c_str(), 0755), 0);
        int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
    }
    close(fd);
}

TEST(Remove, ADeepTreeGoesUnderAnOpenFileLimitOf16) {
    support::FixtureHome home;
    const std::string root = home.folder("Library/Caches/deep");
    const std::string sibling = home.file("Library/Caches/beside", 10);
    deep_tree(root, 400);
    std::string answer = support::in_child([&] {
        rlimit limit{16, 16};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return std::string("setrlimit failed");
        return message(remove(root));
    });
    EXPECT_EQ(answer, "success");
    EXPECT_FALSE(exists(root));
    EXPECT_TRUE(exists(sibling));
}

// Hands the tree to "nobody", so an unprivileged child meets its modes.
void give_to_nobody(const std::string& root) {
    using support::NOBODY;
    ASSERT_EQ(lchown(root.c_str(), NOBODY, NOBODY), 0);
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        ASSERT_EQ(lchown(entry.path().c_str(), NOBODY, NOBODY), 0) << entry.path();
    }
}

// The walk goes past what the user may not remove and takes the rest; the answer counts what
// went and says what stayed.
TEST(Remove, AnEntryThatCannotGoStaysAndTheRestGoes) {
    if (geteuid() != 0) GTEST_SKIP() << "handing the tree to another user needs root";
    support::FixtureHome home;
    const std::string root = home.folder("Library/Caches/mixed");
    home.file("Library/Caches/mixed/a.txt", 10);
    home.file("Library/Caches/mixed/locked/stuck.txt", 10);
    home.file("Library/Caches/mixed/z/b.txt", 10);
    give_to_nobody(root);
    ASSERT_EQ(chmod((root + "/locked").c_str(), 0555), 0);
    support::open_path_to_others(root);
    const std::uint64_t went = support::allocated(root + "/a.txt") + support::allocated(root + "/z/b.txt");

    std::string answer = support::in_child([&] { return message(remove(root)); }, true);
    EXPECT_EQ(answer, "Partly removed: " + clean::account::bytes_text(went) + " freed; 1 item inside is locked and stays");
    EXPECT_FALSE(exists(root + "/a.txt"));
    EXPECT_FALSE(exists(root + "/z"));
    EXPECT_TRUE(exists(root + "/locked/stuck.txt"));
    // A single entry the user may not remove is refused: nothing of it went, and the sentence
    // says why without sending the user to the Trash.
    EXPECT_EQ(support::in_child([&] { return message(remove(root + "/locked/stuck.txt")); }, true), LOCKED);
}

// The walk can only empty what it listed: a listing that breaks off is a failure, never
// success with entries left behind.
TEST(Remove, AListingThatBreaksOffIsAFailureAndTheFolderStays) {
    support::FixtureHome home;
    const std::string root = home.folder("Library/Caches/broken");
    for (int i = 0; i < 4; ++i) home.file("Library/Caches/broken/sub" + std::to_string(i) + "/file", 10);
    {
        support::BrokenListings broken(2, EIO);
        EXPECT_EQ(message(remove(root)), "Couldn't remove it: Input/output error (os error 5)");
    }
    EXPECT_TRUE(exists(root));
}

TEST(ExplainIo, TheKindDecides) {
    const std::pair<int, std::string> cases[] = {
        {EPERM, PERMISSION},
        {EACCES, PERMISSION},
        {ENOENT, GONE},
        {ENOTEMPTY, "Something is still writing to this folder. Quit the app that owns it and try again."},
        {EROFS, "Couldn't remove it: Read-only file system (os error 30)"},
        {EBUSY, "Couldn't remove it: Device or resource busy (os error 16)"},
    };
    for (const auto& [number, sentence] : cases) EXPECT_EQ(explain_io(number), sentence) << number;
}

TEST(DeleteGreen, RemovesGreenJunkAndRefusesEverythingElseUntouched) {
    support::FixtureHome home;
    const std::string h = home.home();
    const std::string keep = h + "/Library/Caches/com.keep/protected";
    Tiers tiers(h, {keep}, {});
    home.file("Library/Caches/com.example/blob", 4000);
    home.file("Library/Caches/com.keep/protected/data", 10);
    home.file("Library/Caches/com.keep/other", 10);
    home.file("Downloads/archive.zip", 10);
    home.file(".Trash/old/file", 10);
    home.file("Documents/report.txt", 10);

    struct Case {
        std::string path, answer;
        bool gone;
    };
    const Case cases[] = {
        {h + "/Library/Caches/com.example", "success", true},
        {h + "/Downloads/archive.zip", "Refused: " + h + "/Downloads/archive.zip is not green junk", false},
        {h + "/Documents/report.txt", "Refused: " + h + "/Documents/report.txt is not green junk", false},
        {keep, "Refused: " + keep + " is not green junk", false},
        {h + "/Library/Caches/com.keep", "Refused: " + h + "/Library/Caches/com.keep is protected", false},
        {h + "/.Trash/old",
         "Refused: " + h + "/.Trash/old is in the Trash, which needs Empty Trash confirmation", false},
        {h + "/Library/Caches/com.example/../../../Documents",
         "Refused: " + h + "/Library/Caches/com.example/../../../Documents is not green junk", false},
        {"Library/Caches/com.keep/other", "Refused: Library/Caches/com.keep/other is not green junk", false},
    };
    for (const auto& c : cases) {
        const bool existed = exists(c.path);
        EXPECT_EQ(message(delete_green(tiers, c.path)), c.answer) << c.path;
        if (c.gone) {
            EXPECT_FALSE(exists(c.path)) << c.path;
        } else if (existed) {
            EXPECT_TRUE(exists(c.path)) << c.path;
        }
    }
    EXPECT_TRUE(exists(keep + "/data"));
    EXPECT_TRUE(exists(h + "/Library/Caches/com.keep/other"));
    EXPECT_TRUE(exists(h + "/Documents/report.txt"));
    EXPECT_TRUE(exists(h + "/.Trash/old/file"));
}

TEST(DeleteGreen, DecidesOnTheRealLocationOfALinkedFolderOnTheWay) {
    support::FixtureHome home;
    const std::string h = home.home();
    Tiers tiers(h, {}, {});
    home.file("Documents/work/report.txt", 10);
    home.file("Projects/app/src/main.c", 10);
    home.file(".Trash/kept/file", 10);
    home.symlink("Library/Caches/into-documents", h + "/Documents");
    home.symlink("Library/Caches/into-projects", h + "/Projects/app");
    home.symlink("Library/Caches/into-trash", h + "/.Trash");
    home.file("Library/Logs/app.log", 10);
    home.symlink("Library/Caches/into-logs", h + "/Library/Logs");

    const std::pair<std::string, std::string> cases[] = {
        {h + "/Library/Caches/into-documents/work",
         "Refused: " + h + "/Library/Caches/into-documents/work is not green junk"},
        {h + "/Library/Caches/into-projects/src",
         "Refused: " + h + "/Library/Caches/into-projects/src is not green junk"},
        {h + "/Library/Caches/into-trash/kept",
         "Refused: " + h + "/Library/Caches/into-trash/kept is in the Trash, which needs Empty Trash confirmation"},
        // Green where it really is too, but reached through a link: never removed on that.
        {h + "/Library/Caches/into-logs/app.log", "Refused: " + h + "/Library/Caches/into-logs/app.log is reached through a link"},
    };
    for (const auto& [path, sentence] : cases) EXPECT_EQ(message(delete_green(tiers, path)), sentence) << path;
    EXPECT_TRUE(exists(h + "/Library/Logs/app.log"));
    EXPECT_TRUE(exists(h + "/Documents/work/report.txt"));
    EXPECT_TRUE(exists(h + "/Projects/app/src/main.c"));
    EXPECT_TRUE(exists(h + "/.Trash/kept/file"));

    // The link itself is green junk and goes as the link.
    EXPECT_EQ(message(delete_green(tiers, h + "/Library/Caches/into-documents")), "success");
    EXPECT_FALSE(exists(h + "/Library/Caches/into-documents"));
    EXPECT_TRUE(exists(h + "/Documents/work/report.txt"));
}

TEST(DeleteGreen, AHomeReachedThroughALinkKeepsItsRules) {
    support::FixtureHome home;
    const std::string linked_home = home.root() + "/linked-home";
    ASSERT_EQ(symlink(home.home().c_str(), linked_home.c_str()), 0);
    Tiers tiers(linked_home, {}, {});
    home.file("Library/Caches/com.example/blob", 10);
    home.file("Documents/report.txt", 10);

    EXPECT_EQ(message(delete_green(tiers, linked_home + "/Library/Caches/com.example")), "success");
    EXPECT_FALSE(exists(home / "Library/Caches/com.example"));
    EXPECT_EQ(message(delete_green(tiers, linked_home + "/Documents/report.txt")),
              "Refused: " + linked_home + "/Documents/report.txt is not green junk");
    EXPECT_TRUE(exists(home / "Documents/report.txt"));
}

TEST(DeleteGreen, TheContainerToolsItemsArePrunedWhateverTheirTier) {
    support::FixtureHome home;
    support::FixtureDocker docker(home.root() + "/docker-bin");
    // Even a whitelist that would make every path red does not stop the prune.
    Tiers tiers(home.home(), {""}, {});
    EXPECT_EQ(message(delete_green(tiers, "docker://build-cache")), "success");
    EXPECT_EQ(message(delete_green(tiers, "docker://dangling-images")), "success");
    EXPECT_EQ(docker.tool.calls(),
              (support::FixtureTool::Calls{{"builder", "prune", "-f"}, {"image", "prune", "-f"}}));
    EXPECT_EQ(message(delete_green(tiers, "docker://other")), "Refused: docker://other is not green junk");
    EXPECT_EQ(docker.tool.call_count(), 2u);
}

TEST(DockerPrune, AnswersEachWayTheClientCanEnd) {
    support::FixtureHome home;
    const std::array<std::string_view, 3> words = {"builder", "prune", "-f"};
    {
        support::DockerCandidates none({home.root() + "/no-such-docker"});
        EXPECT_EQ(message(docker_prune(words)), "Docker isn't installed on this Mac");
        EXPECT_EQ(message(delete_green(Tiers(home.home(), {}, {}), "docker://dangling-images")),
                  "Docker isn't installed on this Mac");
    }
    support::FixtureDocker docker(home.root() + "/docker-bin");
    docker.tool.set_stdout("Total reclaimed space: 1.2GB\n", 1);
    docker.tool.set_stderr("  Error response from daemon: a prune operation is already running\n\n", 2).set_status(1, 2);
    docker.tool.set_status(125, 3);
    docker.tool.set_signal(SIGKILL, 4).set_stderr("killed\n", 4);
    docker.tool.set_delay(std::chrono::seconds(20), 5);
    EXPECT_EQ(message(docker_prune(words)), "success");
    EXPECT_EQ(message(docker_prune(words)), "docker: Error response from daemon: a prune operation is already running");
    EXPECT_EQ(message(docker_prune(words)), "docker: ");
    EXPECT_EQ(message(docker_prune(words)), "docker: killed");
    // Long enough for the fixture to start and log the call on a loaded machine.
    sysbin::testing::cap_limits(std::chrono::seconds(2));
    EXPECT_EQ(message(docker_prune(words)), "docker: it gave no answer within 10 minutes and was stopped");
    EXPECT_EQ(docker.tool.call_count(), 5u);
}

TEST(DockerPrune, AClientThatCannotBeStartedAnswersTheSystemsText) {
    support::FixtureHome home;
    const std::string client = home.file("bin/docker", 10);  // not executable
    support::DockerCandidates only({client});
    EXPECT_EQ(message(docker_prune({"image", "prune", "-f"})), "docker: Permission denied (os error 13)");
}

}  // namespace
