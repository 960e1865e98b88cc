// The walker's "enter this folder?" answer: each subfolder asked about with its depth before
// it is opened, a refused one never walked, and links and other disks below never entered.
#include "fs/walk.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <set>

#include "core/files.h"
#include "core/paths.h"
#include "support/fixture_home.h"
#include "support/mount_namespace.h"

namespace {

using fs::walk::Trail;

// Notes what the walk tells, each file by the path its trail gives.
struct Recorder : fs::walk::Visitor {
    Trail trail;
    std::set<std::string> refused;  // folder names answered no
    std::vector<std::string> asked, opened, closed, refusals, files;

    explicit Recorder(std::string root) : trail(std::move(root)) {}

    bool enter(int, std::string_view name, std::size_t depth) override {
        asked.push_back(fmt::format("{}@{}", name, depth));
        if (refused.contains(std::string(name))) return false;
        trail.going_into(trail.below(name, depth), depth);
        return true;
    }
    bool entered(int, std::string_view name, int) override {
        opened.emplace_back(name);
        return true;
    }
    bool left(int, std::string_view name) override {
        closed.emplace_back(name);
        return true;
    }
    bool unopenable(int, std::string_view name, int error) override {
        refusals.push_back(fmt::format("{} {}", name, error));
        return true;
    }
    bool file(int, std::string_view name, platform::EntryType, const struct stat*) override {
        files.push_back(paths::join(trail.here(), name));
        return true;
    }
    bool lost() override {
        ++losses;
        return true;
    }
    int losses = 0;
};

// Walks `root` with at most `descriptors` folders open (0: the walk's own share).
void walk(Recorder& recorder, const std::string& root, std::size_t descriptors = 0) {
    files::Fd fd(open(root.c_str(), fs::walk::FOLDER_FLAGS));
    ASSERT_TRUE(fd.valid()) << root;
    fs::walk::Sharing sharing;
    sharing.descriptors = descriptors;
    EXPECT_TRUE(fs::walk::walk(AT_FDCWD, root, std::move(fd), recorder, sharing));
}

// Also with two folders open at most, so that the walk closes folders on its way down and
// opens them again on its way back: the depths and the trail's paths stay the same.
TEST(WalkEnter, AsksAboutEachSubfolderWithItsDepthAndNeverWalksARefusedOne) {
    support::FixtureHome home;
    const std::string root = home.folder("tree");
    const std::vector<std::string> files = {
        home.text("tree/top.txt", "x"),         home.text("tree/a/in-a.txt", "x"),
        home.text("tree/a/b/c/in-c.txt", "x"),  home.text("tree/a/b/c/d/e/in-e.txt", "x"),
        home.text("tree/a/b2/in-b2.txt", "x"),  home.text("tree/z/in-z.txt", "x"),
        home.symlink("tree/a/b/link", "../b2"),
    };
    home.text("tree/a/skip/inner/hidden.txt", "x");
    home.text("tree/z/skip/also.txt", "x");

    for (std::size_t descriptors : {0, 2}) {
        Recorder recorder(root);
        recorder.refused = {"skip"};
        walk(recorder, root, descriptors);
        EXPECT_THAT(recorder.asked, testing::UnorderedElementsAre("a@1", "z@1", "b@2", "b2@2", "skip@2", "skip@2",
                                                                  "c@3", "d@4", "e@5"))
            << descriptors;
        EXPECT_THAT(recorder.opened, testing::UnorderedElementsAre("a", "z", "b", "b2", "c", "d", "e"));
        EXPECT_THAT(recorder.closed, testing::UnorderedElementsAre("a", "z", "b", "b2", "c", "d", "e"));
        EXPECT_THAT(recorder.files, testing::UnorderedElementsAreArray(files));
        EXPECT_THAT(recorder.refusals, testing::IsEmpty());
    }
}

// A disk mounted below is asked about like any folder (the visitor cannot tell), but the walk
// never enters it, and what is below the folder it covers is not seen either.
TEST(WalkEnter, AnotherDiskMountedBelowIsNeverEnteredThoughLetIn) {
    support::FixtureHome home;
    const std::string root = home.folder("tree");
    const std::string own = home.text("tree/a/own.txt", "x");
    const std::string at = home.folder("tree/a/disk");
    home.text("tree/a/disk/covered.txt", "x");
    home.file_outside("disk/inner/on-disk.txt", 10);

    auto ran = support::with_bind_mounts({{home.root() + "/disk", at}}, [&] {
        Recorder recorder(root);
        walk(recorder, root);
        return fmt::format("{}|{}|{}|{}", fmt::join(recorder.asked, ","), fmt::join(recorder.opened, ","),
                           fmt::join(recorder.refusals, ","), fmt::join(recorder.files, ","));
    });
    if (!ran) GTEST_SKIP() << ran.error();
    EXPECT_EQ(*ran, fmt::format("a@1,disk@2|a|disk {}|{}", EXDEV, own));
}

std::size_t open_descriptors() {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                                  std::filesystem::directory_iterator()));
}

// With two folders open at most, the walk has closed "tree" and "a" by the time it lists "c";
// the moves made there leave it to find "a" again on its way back, through ".." of "b", else
// by names from the root, else to say part of the tree was lost. Either way it goes on and
// leaves no descriptor open.
TEST(WalkReopen, AFolderMovedWhileClosedIsFoundAgainByNamesOrToldAsLost) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> moves;  // relative to the home
        std::vector<std::string> closed;
        int losses;
    };
    const Case cases[] = {
        {"a folder above the walk moved, its own child still in it", {{"tree/a", "tree/moved-a"}}, {"c", "b", "a"}, 0},
        {"the child moved out: the parent is found by names", {{"tree/a/b", "tree/moved-b"}}, {"c", "b", "a"}, 0},
        {"the child moved out and the parent gone", {{"tree/a/b", "tree/moved-b"}, {"tree/a", "tree/moved-a"}}, {"c"}, 1},
        {"the root replaced", {{"tree/a/b", "tree/moved-b"}, {"tree", "old-tree"}, {"", "tree"}}, {"c"}, 1},
    };
    for (const Case& c : cases) {
        support::FixtureHome home;
        const std::string root = home.folder("tree");
        const std::vector<std::string> files = {home.text("tree/a/in-a.txt", "x"),
                                                home.text("tree/a/b/c/in-c.txt", "x")};
        struct Mover : Recorder {
            const Case& moves;
            const support::FixtureHome& home;
            Mover(std::string root, const Case& c, const support::FixtureHome& h)
                : Recorder(std::move(root)), moves(c), home(h) {}
            bool entered(int parent, std::string_view name, int folder) override {
                if (name == "c") {
                    for (auto [from, to] : moves.moves) {
                        if (*from) std::filesystem::rename(home / from, home / to);
                        else std::filesystem::create_directory(home / to);
                    }
                }
                return Recorder::entered(parent, name, folder);
            }
        } mover(root, c, home);
        const std::size_t before = open_descriptors();
        walk(mover, root, 2);
        EXPECT_EQ(open_descriptors(), before) << c.what;
        EXPECT_EQ(mover.closed, c.closed) << c.what;
        EXPECT_EQ(mover.losses, c.losses) << c.what;
        EXPECT_THAT(mover.files, testing::UnorderedElementsAreArray(files)) << c.what;
    }
}

}  // namespace
