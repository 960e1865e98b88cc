// The process's walking pool: a bounded number of threads however many callers size at
// once, huge folders spread across them, and a changing tree walked without a fault.
#include "fs/pool.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "fs/util.h"
#include "fs/walk.h"
#include "support/fixture_home.h"
#include "support/mount_namespace.h"
#include "support/temp_home.h"

namespace {

using scan::fs_util::size_of;
using scan::fs_util::Threads;

// Threads of this process right now.
std::size_t thread_count() {
    std::size_t count = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return 0;
    while (dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
    closedir(tasks);
    return count;
}

// A small file at `path`, its folders made on the way; unsynced (the tree's one flush
// comes after), which keeps trees of thousands of files quick to build.
void small_file(const std::string& path, std::size_t bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path;
    const std::string fill(bytes, 'x');
    ASSERT_EQ(write(fd, fill.data(), fill.size()), static_cast<ssize_t>(fill.size()));
    close(fd);
}

// Writes the blocks of every file on `root`'s file system, so their sizes stand still.
void settle(const std::string& root) {
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) syncfs(fd);
    if (fd >= 0) close(fd);
}

// `folders` folders of `files` small files each below `root`, spread over seven parents;
// answers their sum once the blocks are settled.
std::uint64_t wide_tree(const std::string& root, int folders, int files) {
    for (int f = 0; f < folders; ++f) {
        const std::string folder = root + "/" + std::to_string(f % 7) + "/f" + std::to_string(f) + "/";
        for (int i = 0; i < files; ++i) small_file(folder + std::to_string(i), 100);
    }
    settle(root);
    return support::allocated_tree(root);
}

TEST(WalkPool, SixteenSourcesAtOnceNeverRunMoreWalksOrThreadsThanThePool) {
    support::FixtureHome home;
    const std::uint64_t expected = wide_tree(home / "Library/Caches/wide", 300, 10);
    const std::size_t before = thread_count();
    fs::pool::testing::reset_peak();

    std::atomic<std::size_t> most_threads{0};
    std::atomic<bool> done{false};
    std::thread sampler([&] {
        while (!done) {
            std::size_t now = thread_count();
            if (now > most_threads) most_threads = now;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::vector<std::uint64_t> sums(16);
    std::vector<std::thread> sources;
    for (std::size_t i = 0; i < sums.size(); ++i) {
        sources.emplace_back([&, i] {
            for (int round = 0; round < 3; ++round) sums[i] = size_of(home / "Library/Caches/wide");
        });
    }
    for (auto& source : sources) source.join();
    done = true;
    sampler.join();

    for (std::uint64_t sum : sums) EXPECT_EQ(sum, expected);
    const std::size_t pool = fs::pool::size();
    EXPECT_GE(pool, 1u);
    EXPECT_LE(pool, 8u);
    EXPECT_LE(fs::pool::testing::peak_walks(), pool);
    if (pool > 1) {
        EXPECT_GT(fs::pool::testing::peak_walks(), 1u) << "the tree should be shared out";
    }
    // The callers, the sampler, and at most the pool's own workers besides the threads the
    // process held already (the pool may have started before this test).
    EXPECT_LE(most_threads.load(), before + sums.size() + 1 + pool);
}

TEST(WalkPool, OneHugeFolderIsSpreadAcrossThreads) {
    support::FixtureHome home;
    const std::string root = home.folder("node_modules");
    for (int i = 0; i < 2000; ++i) small_file(root + "/p" + std::to_string(i) + "/index.js", 10);
    settle(root);
    const std::uint64_t expected = support::allocated_tree(root);
    fs::pool::testing::reset_peak();
    EXPECT_EQ(size_of(root, Threads::pool), expected);
    EXPECT_EQ(size_of(root, Threads::one), expected);
    if (fs::pool::size() > 1) {
        EXPECT_GT(fs::pool::testing::peak_walks(), 1u);
    }
}

// A disk mounted over some folders of a wide tree (a bind mount: the same device number as
// the tree) counts nothing: not on the pool, whose parts open handed-over folders of their
// own, nor on one thread. Measured itself, the disk counts what it holds.
TEST(WalkPool, AnotherDiskMountedInsideCountsNothing) {
    support::FixtureHome home;
    const std::string root = home / "Library/Caches/wide";
    const std::uint64_t whole = wide_tree(root, 200, 4);
    const std::string disk = home.file_outside("disk/big.bin", 1'000'000);
    std::vector<support::BindMount> mounts;
    std::uint64_t hidden = 0;
    for (int f = 1; f < 200; f += 5) {
        const std::string folder = root + "/" + std::to_string(f % 7) + "/f" + std::to_string(f);
        hidden += support::allocated_tree(folder);
        mounts.push_back({home.root() + "/disk", folder});
    }

    auto ran = support::with_bind_mounts(mounts, [&] {
        return std::to_string(size_of(root, Threads::pool)) + " " + std::to_string(size_of(root, Threads::one)) + " " +
               std::to_string(size_of(mounts.front().target, Threads::pool));
    });
    if (!ran) GTEST_SKIP() << ran.error();
    const std::string expected = std::to_string(whole - hidden);
    EXPECT_EQ(*ran, expected + " " + expected + " " + std::to_string(support::allocated(disk)));
}

// Files of one known size, created and removed in folders of a tree while it is walked.
struct Churn {
    std::string root;
    std::atomic<bool> stop{false};
    std::uint64_t ever = 0;  // every byte ever created by the churn

    void run() {
        for (int round = 0; !stop; ++round) {
            const std::string folder = root + "/" + std::to_string(round % 5) + "/churn-" + std::to_string(round % 40);
            mkdir(folder.c_str(), 0755);
            mkdir((folder + "/deeper").c_str(), 0755);
            for (int i = 0; i < 8; ++i) {
                const std::string path = folder + (i % 2 ? "/deeper/" : "/") + std::to_string(i);
                int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
                if (fd < 0) continue;
                const std::string bytes(3000, 'c');
                if (write(fd, bytes.data(), bytes.size()) > 0) {
                    struct stat st;
                    if (fstat(fd, &st) == 0) ever += static_cast<std::uint64_t>(st.st_blocks) * 512;
                }
                close(fd);
            }
            if (round % 3 == 0) {
                const std::string gone = root + "/" + std::to_string((round + 2) % 5) + "/churn-" + std::to_string((round + 7) % 40);
                for (int i = 0; i < 8; ++i) unlink((gone + (i % 2 ? "/deeper/" : "/") + std::to_string(i)).c_str());
                rmdir((gone + "/deeper").c_str());
                rmdir(gone.c_str());
            }
        }
    }
};

TEST(WalkPool, ATreeChangingUnderTheWalkGivesASumWithinWhatEverExisted) {
    support::FixtureHome home;
    const std::uint64_t steady = wide_tree(home / "Library/Caches/busy", 200, 5);
    for (Threads threads : {Threads::pool, Threads::one}) {
        Churn churn;
        churn.root = home / "Library/Caches/busy";
        // What the previous round's churn left behind is there before this one starts.
        const std::uint64_t before = support::allocated_tree(churn.root);
        std::thread changer([&] { churn.run(); });
        std::vector<std::uint64_t> sums;
        for (int round = 0; round < 30; ++round) sums.push_back(size_of(churn.root, threads));
        churn.stop = true;
        changer.join();
        for (std::uint64_t sum : sums) {
            EXPECT_GE(sum, steady);
            EXPECT_LE(sum, before + churn.ever);
        }
        // Left as the churn left it: both walks agree once it stands still.
        EXPECT_EQ(size_of(churn.root, Threads::pool), size_of(churn.root, Threads::one));
        EXPECT_EQ(size_of(churn.root, threads), support::allocated_tree(churn.root));
    }
}

TEST(WalkPool, RangesCoverEveryIndexOnce) {
    for (std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{511}, std::size_t{10'000}}) {
        std::vector<std::atomic<int>> seen(count);
        fs::pool::for_ranges(count, 256, [&](std::size_t begin, std::size_t end) {
            EXPECT_LT(begin, end);
            for (std::size_t i = begin; i < end; ++i) seen[i].fetch_add(1);
        });
        for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(seen[i].load(), 1) << i << " of " << count;
    }
}

TEST(WalkPool, SplitPointHandsOverAboutHalfAtANameStart) {
    using fs::walk::split_point;
    const std::string four = std::string("a\0bb\0c\0dd\0", 10);
    constexpr auto NONE = std::string::npos;
    struct Case {
        std::string names;
        std::size_t from;
        bool keep_one;
        std::size_t cut;
    };
    const Case cases[] = {
        {four, 0, false, 5},   // "c" and "dd" go
        {four, 0, true, 5},
        {four, 5, false, 7},   // of "c", "dd": "dd" goes
        {four, 7, false, 7},   // the last name alone goes when nothing is kept
        {four, 7, true, NONE},
        {four, 10, false, NONE},
        {"", 0, false, NONE},
        {std::string("unended", 7), 0, false, NONE},
    };
    for (const Case& c : cases) EXPECT_EQ(split_point(c.names, c.from, c.keep_one), c.cut) << c.from << " " << c.keep_one;
}

}  // namespace
