/*
 * Tests the sizing and listing helpers of scan::fs_util. size_of adds the allocated blocks of the
 * regular files in a tree, and every case is run both on the pool and on the calling thread alone.
 * file_on_disk gives one entry's own blocks, children lists a folder as full paths, and friendly
 * turns an errno into the text used in failure sentences. The cases cover hard links, sparse
 * files, links and link loops, unreadable input, folders a dropped-privilege child may not read, a
 * ten-thousand-level tree under small descriptor limits, and one-sentence listing failures.
 */
#include "fs/util.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "support/child.h"
#include "support/fixture_home.h"

namespace {

using scan::fs_util::children;
using scan::fs_util::file_on_disk;
using scan::fs_util::friendly;
using scan::fs_util::size_of;
using scan::fs_util::Threads;
using support::allocated;
using support::allocated_tree;

// Every sizing test runs on both walks: the pool's and the calling thread's alone.
constexpr Threads BOTH[] = {Threads::pool, Threads::one};

TEST(SizeOf, CountsAllocatedBlocksOfEveryRegularFileNameAndNothingElse) {
    support::FixtureHome home;
    const std::string root = home.folder("Library/Caches/com.example");
    home.folder("Library/Caches/big");
    home.file("Library/Caches/big/blob", 3 << 20);
    home.file("Library/Caches/com.example/a", 10'000);
    home.file("Library/Caches/com.example/deep/er/b", 1);
    home.file("Library/Caches/com.example/empty", 0);
    const std::string sparse = home.sparse("Library/Caches/com.example/sparse", 64 << 20);
    home.hard_link("Library/Caches/com.example/deep/second-name", "Library/Caches/com.example/a");
    home.symlink("Library/Caches/com.example/to-big", home / "Library/Caches/big");
    home.symlink("Library/Caches/com.example/to-nowhere", "/no/such/place");
    home.fifo("Library/Caches/com.example/pipe");
    home.folder("Library/Caches/com.example/empty-folder");

    // "a" appears twice because of the hard link "second-name": the walk counts each regular file
    // name, not each inode. Links, the pipe, the empty file and the folders add nothing, and
    // big/blob lies outside root.
    const std::uint64_t expected = allocated(root + "/a") * 2 + allocated(root + "/deep/er/b") + allocated(sparse);
    // Confirms the fixture holds what the formula assumes before the walks are judged against it.
    EXPECT_EQ(allocated_tree(root), expected);
    EXPECT_LT(allocated(sparse), 1u << 20) << "the file system should keep the file sparse";
    for (Threads threads : BOTH) {
        EXPECT_EQ(size_of(root, threads), expected);
        EXPECT_EQ(size_of(sparse, threads), allocated(sparse));
        // A link counts as itself, never as what it points to.
        EXPECT_EQ(size_of(root + "/to-big", threads), allocated(root + "/to-big"));
        EXPECT_LT(size_of(root + "/to-big", threads), size_of(home / "Library/Caches/big", threads));
        EXPECT_EQ(size_of(root + "/pipe", threads), 0u);
        EXPECT_EQ(size_of(root + "/empty-folder", threads), 0u);
        // The same walk from a trailing slash, and a whole home.
        EXPECT_EQ(size_of(root + "/", threads), expected);
        EXPECT_EQ(size_of(home.home(), threads), allocated_tree(home.home()));
    }
    // The folders' own blocks are not counted, but file_on_disk answers them.
    EXPECT_GT(file_on_disk(root + "/empty-folder"), 0u);
    EXPECT_EQ(file_on_disk(root + "/empty-folder"), allocated(root + "/empty-folder"));
    EXPECT_EQ(file_on_disk(root + "/a"), allocated(root + "/a"));
    EXPECT_EQ(file_on_disk(root + "/to-big"), allocated(root + "/to-big"));
    // root's own folder blocks are fewer than the blocks of the files under it.
    EXPECT_LT(file_on_disk(root), size_of(root));
}

TEST(SizeOf, LinkLoopsAreWalkedOnceAsTheirLinks) {
    support::FixtureHome home;
    const std::string root = home.folder("Library/Caches/loops");
    home.file("Library/Caches/loops/a/file", 30'000);
    home.file("Library/Caches/loops/a/b/file", 20'000);
    home.symlink("Library/Caches/loops/a/b/up", "../..");
    home.symlink("Library/Caches/loops/a/self", ".");
    home.symlink("Library/Caches/loops/ping", "pong");
    home.symlink("Library/Caches/loops/pong", "ping");
    home.symlink("Library/Caches/loops/a/b/root", root);
    // Only the two real files count: "up", "self", the absolute link back to root and the
    // ping/pong cycle are never followed, so the walk ends.
    const std::uint64_t expected = allocated(root + "/a/file") + allocated(root + "/a/b/file");
    for (Threads threads : BOTH) {
        EXPECT_EQ(size_of(root, threads), expected);
        EXPECT_EQ(size_of(root + "/ping", threads), allocated(root + "/ping"));
    }
}

TEST(SizeOf, WhatCannotBeReadCountsNothing) {
    support::TempHome home;
    // The last path is five bytes with a NUL after "/"; read through c_str it would name the root
    // folder, so a 0 shows the whole string is checked.
    for (std::string path : {home / "missing", home / "missing/below", std::string(""), std::string("/\0etc", 5)}) {
        for (Threads threads : BOTH) EXPECT_EQ(size_of(path, threads), 0u) << path;
        EXPECT_EQ(file_on_disk(path), 0u) << path;
    }
}

TEST(SizeOf, SkipsAFolderItMayNotReadAndCountsTheRest) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root: the child must drop to a user the folder refuses";
    support::FixtureHome home;
    const std::string root = home.folder("Library/Caches/mixed");
    home.file("Library/Caches/mixed/open/a", 50'000);
    home.file("Library/Caches/mixed/b", 9'000);
    home.file("Library/Caches/mixed/locked/secret", 200'000);
    home.file("Library/Caches/mixed/listable/hidden", 70'000);
    const std::uint64_t readable = allocated(root + "/open/a") + allocated(root + "/b");
    // 0700 shuts out every other user; 0744 on "listable" grants read without search, so its names
    // list but "hidden" cannot be looked up.
    ASSERT_EQ(chmod((root + "/locked").c_str(), 0700), 0);
    ASSERT_EQ(chmod((root + "/listable").c_str(), 0744), 0);  // names can be listed, not looked up
    support::open_path_to_others(root);

    std::string answer = support::in_child(
        [&] {
            std::string sums;
            for (Threads threads : BOTH) {
                sums += std::to_string(size_of(root, threads)) + "|" + std::to_string(size_of(root + "/locked", threads)) + "|";
            }
            return sums + children(root + "/locked").error();
        },
        true);
    // For each walk: the readable files only, then 0 for the locked folder. The last part is
    // children's EACCES sentence.
    const std::string sums = std::to_string(readable) + "|0|";
    EXPECT_EQ(answer, sums + sums + "Couldn't read " + root + "/locked: macOS denied permission");
}

// Makes `depth` nested folders, each holding a file and a leaf folder with another file;
// answers the sum the walk must find. Built by descriptors: the path is longer than PATH_MAX.
// One flush at the end settles every file's blocks before they are added up.
std::uint64_t deep_tree(const std::string& root, int depth) {
    const auto folder = [](int level) { return "a-folder-with-a-long-name-" + std::to_string(level); };
    // Each level is reached through openat from the previous descriptor, so no full path is ever
    // built; at most three descriptors are open at once.
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; level < depth; ++level) {
        mkdirat(fd, "leaf", 0755);
        for (const char* name : {"file", "leaf/inner"}) {
            int file = openat(fd, name, O_WRONLY | O_CREAT, 0644);
            // Sizes grow with the level (100 at level 0, 10099 at level 9999), so a level counted
            // twice or missed changes the sum.
            std::string bytes(static_cast<std::size_t>(100 + level), 'x');
            EXPECT_EQ(write(file, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
            close(file);
        }
        EXPECT_EQ(mkdirat(fd, folder(level).c_str(), 0755), 0);
        int next = openat(fd, folder(level).c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
    }
    // One syncfs for the whole tree settles the blocks before the second pass adds them up.
    syncfs(fd);
    close(fd);
    std::uint64_t sum = 0;
    fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; level < depth; ++level) {
        for (const char* name : {"file", "leaf/inner"}) {
            struct stat st;
            EXPECT_EQ(fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW), 0);
            // st_blocks is in 512-byte units, matching what the sizing helpers compare against.
            sum += static_cast<std::uint64_t>(st.st_blocks) * 512;
        }
        int next = openat(fd, folder(level).c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
    }
    close(fd);
    return sum;
}

// Moves every level of a deep chain up into `root`, so the temporary home's path-based
// removal stays linear instead of resolving ten thousand components per name.
void flatten(const std::string& root, int depth) {
    int top = open(root.c_str(), O_RDONLY | O_DIRECTORY);
    // The loop closes fd at each step, so a duplicate keeps top open as the rename target.
    int fd = dup(top);
    for (int level = 0; level < depth; ++level) {
        const std::string name = "a-folder-with-a-long-name-" + std::to_string(level);
        // The next level is opened before its folder is renamed, so the descriptor still reaches
        // it once it has been moved under top as "level-N".
        int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        if (next < 0) break;
        renameat(fd, name.c_str(), top, ("level-" + std::to_string(level)).c_str());
        close(fd);
        fd = next;
    }
    close(fd);
    close(top);
}

// Under 32 descriptors the pool walks the tree whole on one of its threads; under 256 (a
// Mac's usual limit) it shares it out, each part still within its own few descriptors.
TEST(SizeOf, WalksTenThousandLevelsUnderASmallOpenFileLimit) {
    support::TempHome home;
    const std::string root = home / "deep";
    ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
    const std::uint64_t expected = deep_tree(root, 10'000);
    for (rlim_t most : {32, 256}) {
        // The limit is set in a child because a lowered hard limit cannot be raised again by an
        // unprivileged process, and the test process must keep its own.
        std::string answer = support::in_child([&] {
            rlimit limit{most, most};
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return std::string("setrlimit failed");
            std::string sums;
            for (Threads threads : BOTH) sums += std::to_string(size_of(root, threads)) + " ";
            return sums;
        });
        EXPECT_EQ(answer, std::to_string(expected) + " " + std::to_string(expected) + " ") << most;
    }
    // Checks the same tree again in the test process itself, under its own descriptor limit.
    for (Threads threads : BOTH) EXPECT_EQ(size_of(root, threads), expected);
    // Breaks the deep chain into top-level folders so the temporary home's removal stays linear.
    flatten(root, 10'000);
}

TEST(Children, ListsFullPathsWithoutDotEntries) {
    support::FixtureHome home;
    const std::string folder = home.folder("Library/Logs/app");
    home.file("Library/Logs/app/one.log", 1);
    home.folder("Library/Logs/app/archive");
    home.file("Library/Logs/app/.hidden", 1);
    home.symlink("Library/Logs/app/link", "/no/such/place");
    home.symlink("Library/Logs/to-app", folder);

    auto listed = children(folder);
    ASSERT_TRUE(listed.has_value());
    // "." and ".." are dropped, but the hidden file and the dangling link are listed; to-app sits
    // outside the folder.
    EXPECT_THAT(*listed, testing::UnorderedElementsAre(folder + "/one.log", folder + "/archive", folder + "/.hidden",
                                                       folder + "/link"));
    // The listing keeps the file system's own order.
    auto again = children(folder + "/");
    ASSERT_TRUE(again.has_value());
    ASSERT_EQ(again->size(), listed->size());
    for (std::size_t i = 0; i < listed->size(); ++i) EXPECT_EQ((*again)[i], (*listed)[i]);
    // A link to a folder is followed for the listing itself.
    auto through = children(home / "Library/Logs/to-app");
    ASSERT_TRUE(through.has_value());
    // The entries keep the link's own path, not the folder it resolves to.
    EXPECT_THAT(*through, testing::Contains(home / "Library/Logs/to-app/one.log"));

    auto empty = children(home.folder("Library/Logs/empty"));
    ASSERT_TRUE(empty.has_value());
    // An empty folder answers an empty list, not an error.
    EXPECT_TRUE(empty->empty());
}

TEST(Children, FailuresAreOneSentence) {
    support::FixtureHome home;
    const std::string file = home.file("Downloads/notes.txt", 3);
    struct Case {
        std::string folder;
        std::string sentence;
    };
    // ENOENT gets the friendly wording; ENOTDIR, also for a path below a file, keeps the system
    // text. The invalid byte in "caf\xe9" appears in the message as the UTF-8 replacement
    // character.
    const Case cases[] = {
        {home / "Library/Missing", "Couldn't read " + (home / "Library/Missing") + ": not present on this Mac"},
        {file, "Couldn't read " + file + ": Not a directory (os error 20)"},
        {home / "Downloads/notes.txt/below", "Couldn't read " + (home / "Downloads/notes.txt/below") +
                                                 ": Not a directory (os error 20)"},
        {home / "caf\xe9", "Couldn't read " + (home / "caf\xef\xbf\xbd") + ": not present on this Mac"},
    };
    for (const auto& c : cases) {
        auto listed = children(c.folder);
        ASSERT_FALSE(listed.has_value()) << c.folder;
        EXPECT_EQ(listed.error(), c.sentence);
    }
}

TEST(Friendly, NamesTheKindOrTheSystemsText) {
    const std::pair<int, std::string> cases[] = {
        {ENOENT, "not present on this Mac"},
        {EACCES, "macOS denied permission"},
        {EPERM, "macOS denied permission"},
        {ENOTDIR, "Not a directory (os error 20)"},
        {ELOOP, "Too many levels of symbolic links (os error 40)"},
        {EIO, "Input/output error (os error 5)"},
    };
    // Only ENOENT, EACCES and EPERM get their own wording; every other errno is shown as the
    // system text followed by "(os error N)".
    for (const auto& [number, text] : cases) EXPECT_EQ(friendly(number), text) << number;
}

}  // namespace
