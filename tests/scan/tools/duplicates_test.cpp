#include "scan/tools/duplicates.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>

#include "fs/util.h"
#include "support/child.h"
#include "support/fake_app.h"
#include "support/files.h"
#include "support/fixture_home.h"
#include "sysbin.h"

namespace {

using scan::duplicates::Collected;
using scan::duplicates::DupFile;
using scan::duplicates::DupGroup;
using scan::duplicates::DupReport;

std::chrono::system_clock::time_point at_seconds(int seconds) {
    return std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
}

// A file of `length` bytes, allocated on disk without being written, whose first byte is
// `mark`: files of one length and mark have the same content.
std::string marked(const support::FixtureHome& home, const std::string& relative, std::uint64_t length, char mark) {
    std::string path = home.allocate(relative, length);
    int fd = open(path.c_str(), O_WRONLY);
    EXPECT_EQ(pwrite(fd, &mark, 1, 0), 1);
    close(fd);
    return path;
}

std::uint64_t on_disk(const std::string& path) { return scan::fs_util::file_on_disk(path); }

// The file the path names as the report tells it: device, inode, length and modification time.
std::string id_of(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return fmt::format("{}:{}:{}:{}.{:09}:{}.{:09}", status.st_dev, status.st_ino, status.st_size,
                       status.st_mtim.tv_sec, status.st_mtim.tv_nsec, status.st_ctim.tv_sec, status.st_ctim.tv_nsec);
}

DupReport search(const support::FixtureHome& home) {
    return scan::duplicates::scan_roots(scan::duplicates::search_roots(home.home()));
}

std::vector<std::string> paths_of(const std::vector<DupFile>& files) {
    std::vector<std::string> out;
    for (const auto& file : files) out.push_back(file.path);
    return out;
}

std::vector<std::string> collected(const std::string& root) {
    std::vector<Collected> list;
    scan::duplicates::collect(root, 0, list);
    std::vector<std::string> out;
    for (const auto& file : list) out.push_back(file.path);
    return out;
}

// The groups as sets of paths, for comparing without caring about their order.
std::set<std::set<std::string>> as_sets(const std::vector<DupGroup>& groups) {
    std::set<std::set<std::string>> out;
    for (const auto& group : groups) {
        auto files = paths_of(group.files);
        out.emplace(files.begin(), files.end());
    }
    return out;
}

TEST(Duplicates, EmptyAndMissingRootsGiveAnEmptyReport) {
    support::FixtureHome home;
    std::filesystem::remove_all(home / "Movies");
    std::filesystem::remove_all(home / "Library/Mobile Documents");
    DupReport report = search(home);
    EXPECT_EQ(report, DupReport{});
    EXPECT_EQ(Json(report).dump(), R"({"groups":[],"large":[],"wasted_total":0})");
}

// Copies are told by their length and large files chosen by it. A row shows the space a file
// takes, or its length where that is more: a sparse disk image shows, and sorts by, its
// length, while what removing a copy gives back (the waste, and each file's room on disk)
// stays what it takes on disk.
TEST(Duplicates, ComparesFromAMillionBytesAndListsFromAHundredMillionInLength) {
    support::FixtureHome home;
    const auto a = marked(home, "Downloads/million-a", 1'000'000, 'm');
    const auto b = marked(home, "Music/million-b", 1'000'000, 'm');
    marked(home, "Downloads/under-a", 999'999, 'u');
    marked(home, "Music/under-b", 999'999, 'u');
    const auto large = marked(home, "Movies/film.mov", 100'000'000, 'l');
    // One byte short, though its blocks take a little more than 100,000,000 bytes.
    marked(home, "Movies/almost.mov", 99'999'999, 'l');
    const std::uint64_t two_gib = std::uint64_t{2} << 30;
    const auto image = home.hollow("Movies/disk.img", two_gib);
    const auto written = home.sparse("Pictures/written.img", 150'000'000);
    const auto hollow = home.sparse("Movies/hollow.img", 5'000'000);
    const auto hollow_copy = home.sparse("Music/hollow.img", 5'000'000);
    ASSERT_LT(on_disk(image), 1'000'000u);

    DupReport report = search(home);
    ASSERT_EQ(report.groups.size(), 2u);
    EXPECT_THAT(paths_of(report.groups[0].files), testing::UnorderedElementsAre(a, b));
    EXPECT_EQ(report.groups[0].wasted, on_disk(b));
    EXPECT_EQ(report.groups[0].files[0].size, on_disk(a));
    EXPECT_THAT(paths_of(report.groups[1].files), testing::UnorderedElementsAre(hollow, hollow_copy));
    EXPECT_EQ(report.groups[1].files[0].size, 5'000'000u);
    for (const auto& file : report.groups[1].files) EXPECT_EQ(file.on_disk, on_disk(file.path)) << file.path;
    EXPECT_EQ(report.groups[1].wasted, on_disk(hollow_copy));
    EXPECT_LT(report.groups[1].wasted, 1'000'000u);
    EXPECT_EQ(report.wasted_total, on_disk(b) + on_disk(hollow_copy));
    EXPECT_EQ(paths_of(report.large), (std::vector<std::string>{image, written, large}));
    EXPECT_TRUE(report.large[0].keep);
    EXPECT_EQ(report.large[0].name, "disk.img");
    EXPECT_EQ(report.large[0].size, two_gib);
    EXPECT_EQ(report.large[0].on_disk, on_disk(image));
    EXPECT_EQ(report.large[1].size, 150'000'000u);
    EXPECT_EQ(report.large[1].on_disk, on_disk(written));
    EXPECT_EQ(report.large[2].size, on_disk(large));
    EXPECT_EQ(report.large[2].on_disk, on_disk(large));
    EXPECT_EQ(report.groups[0].files[0].on_disk, on_disk(report.groups[0].files[0].path));
    EXPECT_GE(report.large[2].size, 100'000'000u);
}

TEST(Duplicates, LargeFilesComeLargestFirstAndMayAlsoBeInAGroup) {
    support::FixtureHome home;
    const auto first = marked(home, "Downloads/a.iso", 150'000'000, 'a');
    const auto copy = marked(home, "Documents/a-copy.iso", 150'000'000, 'a');
    const auto bigger = marked(home, "Pictures/b.raw", 300'000'000, 'b');
    DupReport report = search(home);
    // The two copies take the same space give or take a block the file system may still be
    // placing, so either may come first after the bigger file.
    const auto large = paths_of(report.large);
    ASSERT_EQ(large.size(), 3u);
    EXPECT_EQ(large[0], bigger);
    EXPECT_THAT((std::vector<std::string>{large[1], large[2]}), testing::UnorderedElementsAre(first, copy));
    ASSERT_EQ(report.groups.size(), 1u);
    EXPECT_THAT(paths_of(report.groups[0].files), testing::UnorderedElementsAre(first, copy));
}

TEST(Duplicates, KeepsTheNewestCopyAndOnEqualTimesTheFirstFound) {
    support::FixtureHome home;
    const auto tie_a = marked(home, "Downloads/tie", 2'000'000, 't');
    const auto tie_b = marked(home, "Desktop/tie", 2'000'000, 't');
    const auto tie_c = marked(home, "Documents/tie", 2'000'000, 't');
    const auto five = marked(home, "Downloads/timed", 2'000'000, 'd');
    const auto nine = marked(home, "Desktop/timed", 2'000'000, 'd');
    const auto seven = marked(home, "Documents/timed", 2'000'000, 'd');
    for (auto relative : {"Downloads/tie", "Desktop/tie", "Documents/tie"}) home.set_times(relative, at_seconds(1000));
    home.set_times("Downloads/timed", at_seconds(5));
    home.set_times("Desktop/timed", at_seconds(9));
    home.set_times("Documents/timed", at_seconds(7));

    DupReport report = search(home);
    ASSERT_EQ(report.groups.size(), 2u);
    EXPECT_EQ(report.wasted_total, 4 * on_disk(tie_a));
    // Equal waste: the two groups may come in either order.
    const DupGroup& tie = report.groups[0].files[0].name == "tie" ? report.groups[0] : report.groups[1];
    const DupGroup& timed = &tie == &report.groups[0] ? report.groups[1] : report.groups[0];

    EXPECT_EQ(paths_of(tie.files), (std::vector<std::string>{tie_a, tie_b, tie_c}));
    EXPECT_EQ(paths_of(timed.files), (std::vector<std::string>{nine, seven, five}));
    std::vector<std::pair<bool, std::uint64_t>> marks;
    for (const auto& file : timed.files) marks.emplace_back(file.keep, file.modified_ms);
    EXPECT_EQ(marks, (std::vector<std::pair<bool, std::uint64_t>>{{true, 9000}, {false, 7000}, {false, 5000}}));
    EXPECT_TRUE(tie.files[0].keep);
    EXPECT_FALSE(tie.files[1].keep || tie.files[2].keep);
    EXPECT_EQ(tie.wasted, on_disk(tie_b) + on_disk(tie_c));
    EXPECT_EQ(Json(timed.files[0]).dump(), R"({"path":")" + nine + R"(","name":"timed","size":)" +
                                               std::to_string(on_disk(nine)) + R"(,"modified_ms":9000,"keep":true,"id":")" +
                                               id_of(nine) + R"(","on_disk":)" + std::to_string(on_disk(nine)) +
                                               "}");
}

TEST(Duplicates, NewestTimeDecidesEvenWhenSeveralShareIt) {
    support::FixtureHome home;
    const auto old = marked(home, "Downloads/x", 1'200'000, 'x');
    const auto late_first = marked(home, "Movies/x", 1'200'000, 'x');
    const auto middle = marked(home, "Music/x", 1'200'000, 'x');
    const auto late_second = marked(home, "Desktop/x", 1'200'000, 'x');
    home.set_times("Downloads/x", at_seconds(3));
    home.set_times("Movies/x", at_seconds(8));
    home.set_times("Music/x", at_seconds(6));
    home.set_times("Desktop/x", at_seconds(8));
    DupReport report = search(home);
    ASSERT_EQ(report.groups.size(), 1u);
    EXPECT_EQ(paths_of(report.groups[0].files), (std::vector<std::string>{late_first, late_second, middle, old}));
    EXPECT_EQ(report.groups[0].wasted, on_disk(old) + on_disk(middle) + on_disk(late_second));
}

TEST(Duplicates, FindsFilesFiveLevelsBelowARootButNotSix) {
    support::FixtureHome home;
    const auto five = home.text("Downloads/1/2/3/4/five", "5");
    home.text("Downloads/1/2/3/4/5/six", "6");
    const auto top = home.text("Downloads/top", "0");
    EXPECT_THAT(collected(home / "Downloads"), testing::UnorderedElementsAre(five, top));
    // A folder handed in at the deepest listed level is listed, one below it is not.
    std::vector<Collected> list;
    scan::duplicates::collect(home / "Downloads/1/2/3/4/5", 4, list);
    ASSERT_EQ(list.size(), 1u);
    scan::duplicates::collect(home / "Downloads/1/2/3/4", 5, list);
    EXPECT_EQ(list.size(), 1u);
}

TEST(Duplicates, NeverEntersPackagesButOnlyLowerCaseExtensionsAreThem) {
    support::FixtureHome home;
    home.text("Pictures/Photos Library.photoslibrary/originals/a.heic", "a");
    home.text("Downloads/Tool.app/Contents/MacOS/tool", "t");
    home.text("Downloads/Kit.framework/kit", "k");
    const auto upper = home.text("Downloads/Loud.APP/inside", "u");
    const auto hidden = home.text("Downloads/.app/inside", "h");
    const auto plain = home.text("Downloads/notes.pkg.d/inside", "p");
    const auto file = home.text("Downloads/archive.pkg", "f");
    EXPECT_THAT(collected(home / "Downloads"), testing::UnorderedElementsAre(upper, hidden, plain, file));
    EXPECT_TRUE(collected(home / "Pictures").empty());
}

TEST(Duplicates, ListsDepthFirstInDirectoryOrder) {
    support::FixtureHome home;
    for (auto relative : {"Documents/a", "Documents/b/c", "Documents/b/d/e", "Documents/b/f", "Documents/g/h",
                          "Documents/i", "Documents/g/j/k", "Documents/l"}) {
        home.text(relative, "x");
    }
    // The order the walk must give: each folder's entries as the file system lists them,
    // a subfolder's files in its place among its siblings.
    std::vector<std::string> expected;
    std::vector<std::pair<std::vector<std::string>, std::size_t>> stack;
    stack.push_back({*scan::fs_util::children(home / "Documents"), 0});
    while (!stack.empty()) {
        auto& [entries, next] = stack.back();
        if (next == entries.size()) {
            stack.pop_back();
            continue;
        }
        std::string entry = entries[next++];
        struct stat status;
        ASSERT_EQ(lstat(entry.c_str(), &status), 0);
        if (S_ISDIR(status.st_mode)) {
            stack.push_back({*scan::fs_util::children(entry), 0});
        } else {
            expected.push_back(entry);
        }
    }
    EXPECT_EQ(collected(home / "Documents"), expected);
}

TEST(Duplicates, IgnoresLinksAndGroupsHardLinks) {
    support::FixtureHome home;
    const auto original = marked(home, "Downloads/original", 1'500'000, 'o');
    const auto second = home.hard_link("Downloads/second-name", "Downloads/original");
    home.symlink("Desktop/link-to-original", original);
    home.symlink("Desktop/link-to-folder", home / "Downloads");
    marked(home, "Movies/alone", 1'600'000, 'a');
    home.symlink("Music/link-to-alone", home / "Movies/alone");
    // A root that is itself a link is followed.
    home.folder("Elsewhere");
    const auto beyond = marked(home, "Elsewhere/copy", 1'500'000, 'o');
    std::filesystem::remove_all(home / "Pictures");
    home.symlink("Pictures", home / "Elsewhere");

    DupReport report = search(home);
    ASSERT_EQ(report.groups.size(), 1u);
    EXPECT_THAT(paths_of(report.groups[0].files), testing::UnorderedElementsAre(original, second, home / "Pictures/copy"));
    // Three names, two files: the second name of the original frees nothing, and is told as
    // the same file.
    EXPECT_EQ(report.groups[0].wasted, on_disk(original));
    std::map<std::string, std::string> ids;
    for (const auto& file : report.groups[0].files) ids[file.path] = file.id;
    EXPECT_EQ(ids[original], id_of(original));
    EXPECT_EQ(ids[second], ids[original]);
    EXPECT_EQ(ids[home / "Pictures/copy"], id_of(beyond));
    EXPECT_NE(ids[original], id_of(beyond));
    EXPECT_FALSE(report.groups[0].shared);
    EXPECT_TRUE(support::present(beyond));
}

// One file reached under two search folders is one entry: Desktop is a link into Documents.
// Names of one file (hard links) form a group that wastes nothing; a large file with two
// names is listed once.
TEST(Duplicates, OneFileIsCountedOnce) {
    support::FixtureHome home;
    std::filesystem::remove_all(home / "Desktop");
    home.folder("Documents/Desktop");
    home.symlink("Desktop", home / "Documents/Desktop");
    marked(home, "Documents/Desktop/photo.raw", 1'200'000, 'p');
    const auto copy = marked(home, "Downloads/photo-copy.raw", 1'200'000, 'p');
    marked(home, "Documents/Desktop/film.mov", 150'000'000, 'f');
    const auto song = marked(home, "Music/song.flac", 1'500'000, 's');
    const auto again = home.hard_link("Music/again/song.flac", "Music/song.flac");
    const auto big = marked(home, "Movies/big.iso", 200'000'000, 'b');
    const auto big_twin = home.hard_link("Music/big-twin.iso", "Movies/big.iso");
    // One search folder that is another: Pictures is Movies.
    std::filesystem::remove_all(home / "Pictures");
    home.symlink("Pictures", home / "Movies");

    DupReport report = search(home);
    ASSERT_EQ(report.groups.size(), 3u) << Json(report).dump();
    const DupGroup& copies = report.groups[0];
    // Found first through the Desktop link, and never again through Documents.
    EXPECT_EQ(as_sets({copies}), (std::set<std::set<std::string>>{{copy, home / "Desktop/photo.raw"}}));
    EXPECT_EQ(copies.wasted, on_disk(copy));
    EXPECT_FALSE(copies.shared);
    std::set<std::set<std::string>> shared;
    for (const auto& group : {report.groups[1], report.groups[2]}) {
        EXPECT_TRUE(group.shared);
        EXPECT_EQ(group.wasted, 0u);
        shared.insert(*as_sets({group}).begin());
    }
    EXPECT_EQ(shared, (std::set<std::set<std::string>>{{song, again}, {big, big_twin}}));
    EXPECT_EQ(report.wasted_total, on_disk(copy));
    EXPECT_EQ(paths_of(report.large), (std::vector<std::string>{big, home / "Desktop/film.mov"}));
    EXPECT_THAT(Json(report.groups[1]).dump(), testing::EndsWith(R"(,"wasted":0,"shared":true})"));
}

TEST(Duplicates, SameSizeWithOtherContentIsNoGroup) {
    support::FixtureHome home;
    marked(home, "Downloads/one", 1'500'000, '1');
    marked(home, "Documents/two", 1'500'000, '2');
    const auto three = marked(home, "Desktop/three", 1'500'000, '2');
    const auto other = home.file("Music/other", 1'500'000, 'z');
    // Same first byte as "three", but a different last one.
    int fd = open(three.c_str(), O_WRONLY);
    ASSERT_EQ(pwrite(fd, "y", 1, 1'499'999), 1);
    close(fd);
    DupReport report = search(home);
    EXPECT_TRUE(report.groups.empty());
    EXPECT_TRUE(support::present(other));
}

TEST(Duplicates, FilesGoneOrSwappedBeforeTheirDigestDropOut) {
    support::FixtureHome home;
    const auto a = marked(home, "Downloads/a", 1'100'000, 'a');
    const auto b = marked(home, "Desktop/a", 1'100'000, 'a');
    const auto c = marked(home, "Documents/a", 1'100'000, 'a');
    const auto p = marked(home, "Downloads/pair", 1'300'000, 'p');
    const auto q = marked(home, "Desktop/pair", 1'300'000, 'p');
    const auto r = marked(home, "Downloads/link", 1'700'000, 'r');
    const auto s = marked(home, "Desktop/link", 1'700'000, 'r');
    const auto grown_a = marked(home, "Downloads/grown", 1'400'000, 'g');
    const auto grown_b = marked(home, "Desktop/grown", 1'400'000, 'g');
    marked(home, "Downloads/swapped", 1'800'000, 'w');
    const auto swapped = marked(home, "Desktop/swapped", 1'800'000, 'w');
    std::vector<Collected> list;
    for (const auto& root : scan::duplicates::search_roots(home.home())) scan::duplicates::collect(root, 0, list);
    ASSERT_EQ(list.size(), 11u);
    for (auto& file : list) file.modified_ms = 100'000;  // one time for all: the kept copy is the first

    // Between the walk and the digest: one of three is deleted, one of a pair becomes a
    // pipe nobody writes to, one of another pair becomes a link to its twin.
    ASSERT_EQ(unlink(b.c_str()), 0);
    ASSERT_EQ(unlink(q.c_str()), 0);
    ASSERT_EQ(mkfifo(q.c_str(), 0644), 0);
    ASSERT_EQ(unlink(s.c_str()), 0);
    ASSERT_EQ(symlink(r.c_str(), s.c_str()), 0);
    // Both of one pair grow alike, so their contents still agree, but not with what the walk
    // measured; one of another is replaced by an equal file, which the walk never saw.
    for (const auto& grown : {grown_a, grown_b}) {
        int fd = open(grown.c_str(), O_WRONLY | O_APPEND);
        ASSERT_EQ(write(fd, "+", 1), 1);
        close(fd);
    }
    marked(home, "Desktop/swapped.new", 1'800'000, 'w');
    ASSERT_EQ(rename((swapped + ".new").c_str(), swapped.c_str()), 0);
    std::string answer = support::in_child([&] {
        alarm(60);  // a walk that waits on the pipe ends here instead of hanging the run
        auto groups = scan::duplicates::duplicate_groups(list);
        std::string out;
        for (const auto& group : groups) {
            for (const auto& file : group.files) out += file.path + ";";
            out += "|";
        }
        return out;
    });
    EXPECT_EQ(answer, a + ";" + c + ";|");
    EXPECT_TRUE(support::present(p) && support::present(q) && support::present(r));

    for (const std::string& path : {q, s, home / "Downloads", std::string("/dev/null"), home / "none"}) {
        EXPECT_FALSE(scan::duplicates::digest(path).has_value()) << path;
    }
}

// Reading for the digest is not the user's use: "Last Accessed" must stay as it was, for a
// file of the user's and, when the suite can make one, a file of another owner.
TEST(Duplicates, TheDigestLeavesAccessTimesAlone) {
    support::FixtureHome home;
    if (!support::reads_update_access_times(home.home())) GTEST_SKIP() << "reads never move access times on this mount";
    const auto mine = home.file("Downloads/mine.mov", 1'100'000, 'z');
    const auto theirs = home.file("Documents/theirs.mov", 1'100'000, 'z');
    ASSERT_TRUE(support::set_old_times(mine, 1'000'000'000));
    ASSERT_TRUE(support::set_old_times(theirs, 1'000'000'500));
    if (geteuid() == 0) {
        ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
    }

    DupReport report = search(home);
    ASSERT_EQ(report.groups.size(), 1u);
    EXPECT_EQ(support::access_time(mine).tv_sec, 1'000'000'000);
    EXPECT_EQ(support::access_time(theirs).tv_sec, 1'000'000'500);
}

TEST(Duplicates, DigestIsTheSha256OfTheWholeFile) {
    support::FixtureHome home;
    const auto empty = home.text("Downloads/empty", "");
    const auto abc = home.text("Downloads/abc", "abc");
    const auto long_one = home.file("Downloads/long", 3 * 1'048'576 + 17, 'q');
    auto hex = [](const scan::duplicates::Digest& digest) {
        std::string out;
        for (unsigned char byte : digest) out += "0123456789abcdef"[byte >> 4], out += "0123456789abcdef"[byte & 15];
        return out;
    };
    EXPECT_EQ(hex(*scan::duplicates::digest(empty)), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(hex(*scan::duplicates::digest(abc)), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    auto sum = sysbin::run(sysbin::Command{"/usr/bin/sha256sum", {long_one}});
    ASSERT_TRUE(sum && sum->success());
    EXPECT_EQ(hex(*scan::duplicates::digest(long_one)), sum->out.substr(0, 64));
}

TEST(Duplicates, GroupsAgreeWithJdupesOnTheSameTree) {
    const std::string jdupes = "/usr/bin/jdupes";
    if (access(jdupes.c_str(), X_OK) != 0) GTEST_SKIP() << "jdupes is not installed";
    support::FixtureHome home;
    const char* roots[] = {"Downloads", "Movies", "Music", "Desktop", "Documents", "Pictures"};
    int made = 0;
    for (int group = 0; group < 12; ++group) {
        std::uint64_t size = 1'000'000 + static_cast<std::uint64_t>(group % 4) * 250'000;
        int copies = 1 + group % 3;
        for (int copy = 0; copy < copies; ++copy) {
            std::string relative = std::string(roots[(group + copy) % 6]) + "/set" + std::to_string(group) + "/" +
                                   (copy % 2 ? "deeper/" : "") + "copy" + std::to_string(copy);
            marked(home, relative, size, static_cast<char>('A' + group));
            ++made;
        }
    }
    home.hard_link("Music/hard-twin", "Downloads/set0/copy0");
    home.file("Documents/small-a", 4096, 's');
    home.file("Desktop/small-b", 4096, 's');
    ASSERT_GT(made, 20);

    DupReport report = search(home);
    std::vector<std::string> roots_args = {"-rHq"};
    for (const auto& root : scan::duplicates::search_roots(home.home())) roots_args.push_back(root);
    auto output = sysbin::run(sysbin::Command{jdupes, roots_args});
    ASSERT_TRUE(output.has_value()) << output.error();
    std::set<std::set<std::string>> theirs;
    std::set<std::string> current;
    auto flush = [&] {
        // The finder compares files above 999,999 bytes only.
        struct stat status;
        if (current.size() >= 2 && stat(current.begin()->c_str(), &status) == 0 && status.st_size > 999'999) {
            theirs.insert(current);
        }
        current.clear();
    };
    for (std::size_t at = 0; at < output->out.size();) {
        auto end = std::min(output->out.find('\n', at), output->out.size());
        std::string line = output->out.substr(at, end - at);
        if (line.empty()) {
            flush();
        } else {
            current.insert(line);
        }
        at = end + 1;
    }
    flush();
    EXPECT_FALSE(theirs.empty());
    EXPECT_EQ(as_sets(report.groups), theirs);
}

TEST(Duplicates, TheCommandSearchesTheHomeAndReportsOnce) {
    support::FixtureHome home;
    const auto a = marked(home, "Library/Mobile Documents/com~apple~CloudDocs/a", 1'000'001, 'c');
    const auto b = marked(home, "Downloads/a", 1'000'001, 'c');
    support::FakeApp app;
    scan::duplicates::start_duplicates_scan(app);
    ASSERT_TRUE(app.wait_for(scan::duplicates::EVENT, 1));
    auto events = app.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, "dupes://done");
    ASSERT_EQ(events[0].payload.at("groups").size(), 1u);
    EXPECT_EQ(events[0].payload.at("groups")[0].at("files")[0].at("path"), b);
    EXPECT_EQ(events[0].payload.at("groups")[0].at("files")[1].at("path"), a);
    EXPECT_EQ(events[0].payload.at("wasted_total"), on_disk(a));
    EXPECT_FALSE(app.wait_for(scan::duplicates::EVENT, 2, 200));
    EXPECT_TRUE(support::present(a) && support::present(b));
}

}  // namespace
