// The Downloads listing and the Intel-only apps on fixture trees, with fixture uname and
// lipo printing macOS's own output.
#include "scan/tools/documents.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <map>

#include "fs/util.h"
#include "support/child.h"
#include "support/fixture_home.h"
#include "support/files.h"
#include "support/fixture_tool.h"
#include "support/hostile.h"

namespace {

using scan::documents::DocFile;
using support::FixtureTool;

// Fixture times in whole milliseconds since 1970, with the second later than the first. The ms
// test below also checks the first in seconds, plus 999 ms of truncated nanoseconds.
constexpr std::uint64_t MARCH_5_2024_MS = 1709648530000;
constexpr std::uint64_t JUNE_5_2024_MS = 1717597330000;

// Sets the access time and then the modification time. Because of AT_SYMLINK_NOFOLLOW, a link gets
// its own times rather than its target's. A failed ASSERT ends only this helper, not the calling
// test.
void set_access_and_change(const std::string& path, std::uint64_t accessed_ms, std::uint64_t modified_ms) {
    auto spec = [](std::uint64_t ms) {
        // Splits milliseconds into seconds and nanoseconds. For example, 1717597330123 becomes
        // {1717597330, 123'000'000}.
        return timespec{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000};
    };
    timespec times[2] = {spec(accessed_ms), spec(modified_ms)};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Keeps the scan's order, so comparing against an expected vector checks the sort as well as the
// contents.
std::vector<std::string> paths_of(const std::vector<DocFile>& files) {
    std::vector<std::string> out;
    for (const auto& file : files) out.push_back(file.path);
    return out;
}

TEST(DocFileJson, KeysInOrderThePathInItsWireFormTheNameAsText) {
    // 0xFF is not valid UTF-8. The expected JSON shows the path percent-escaped and the name with
    // the byte replaced by U+FFFD. The keys follow the field order here: path, name, size,
    // last_used_ms, note, on_disk.
    DocFile file{"/Users/a/Downloads/r\xff.zip", "r\xff.zip", 4096, 5, "", 512};
    EXPECT_EQ(json::dump(Json(file)),
              "{\"path\":\"/Users/a/Downloads/r%FF.zip\",\"name\":\"r\xEF\xBF\xBD.zip\",\"size\":4096,"
              "\"last_used_ms\":5,\"note\":\"\",\"on_disk\":512}");
}

TEST(DocumentsMs, WholeMillisecondsFrom1970AndZeroBefore) {
    // A missing time, a time before 1970 and the epoch itself all give 0. Nanoseconds are cut
    // down, not rounded: 999,999,999 ns adds 999 ms, not 1000.
    EXPECT_EQ(scan::documents::ms(std::nullopt), 0u);
    EXPECT_EQ(scan::documents::ms(timespec{-1, 999'999'999}), 0u);
    EXPECT_EQ(scan::documents::ms(timespec{0, 0}), 0u);
    EXPECT_EQ(scan::documents::ms(timespec{1709648530, 999'999'999}), MARCH_5_2024_MS + 999);
}

// Dot entries are left out, even a hidden folder holding 90,000 bytes that would otherwise sort
// first.
TEST(Downloads, EveryVisibleEntryLargestFirstWithItsLastUse) {
    support::FixtureHome home;
    home.text("Downloads/.DS_Store", "x");
    home.text("Downloads/.localized", "");
    home.file("Downloads/.hidden-folder/big", 90'000);
    const std::string report = home.file("Downloads/report.pdf", 20'000);
    const std::string folder = home.folder("Downloads/Photos");
    home.file("Downloads/Photos/a.jpg", 30'000);
    home.file("Downloads/Photos/deeper/b.jpg", 12'000);
    home.symlink("Downloads/Photos/outside", home.file_outside("elsewhere.bin", 500'000));
    const std::string link = home.symlink("Downloads/latest", "report.pdf");
    const std::string installer = home.app_bundle("Downloads/Setup.app", 4000);
    set_access_and_change(report, JUNE_5_2024_MS, MARCH_5_2024_MS);
    set_access_and_change(home / "Downloads/Photos/a.jpg", MARCH_5_2024_MS, MARCH_5_2024_MS);

    auto listed = scan::documents::scan_downloads_all();
    ASSERT_TRUE(listed) << listed.error();
    const auto& files = *listed;
    // Photos holds 30,000 + 12,000 bytes and so sorts ahead of the 20,000-byte report. The link,
    // measured as itself, comes last.
    ASSERT_EQ(paths_of(files), (std::vector<std::string>{folder, report, installer, link}));
    // The folder's last use is never pinned, so the expectation takes it from the result and
    // compares only the other fields.
    EXPECT_EQ(files[0], (DocFile{folder, "Photos", support::allocated_tree(folder), files[0].last_used_ms, "",
                                 support::allocated_tree(folder)}));
    // The report was accessed later than it was modified, and its last use is that later access
    // time.
    EXPECT_EQ(files[1], (DocFile{report, "report.pdf", support::allocated(report), JUNE_5_2024_MS, "",
                                 support::allocated(report)}));
    EXPECT_EQ(files[2].size, support::allocated_tree(installer));
    EXPECT_EQ(files[2].name, "Setup.app");
    // A link is measured as itself, and its use is that of what it leads to.
    EXPECT_EQ(files[3].size, support::allocated(link));
    EXPECT_EQ(files[3].last_used_ms, JUNE_5_2024_MS);
    // Nothing was changed.
    EXPECT_TRUE(std::filesystem::exists(home / "Downloads/.DS_Store"));
    EXPECT_TRUE(std::filesystem::exists(home / "Downloads/Photos/deeper/b.jpg"));
}

// A file shows the space it takes, or its length where that is more, as in Large Files: a
// fresh disk image is as long as its disk and sorts by that, and carries the room it takes
// beside; a folder is what all it holds takes.
TEST(Downloads, ASparseImageShowsAndSortsByItsLength) {
    support::FixtureHome home;
    // 2 << 30 is 2,147,483,648 bytes.
    const std::uint64_t two_gib = std::uint64_t{2} << 30;
    const std::string image = home.hollow("Downloads/disk.img", two_gib);
    const std::string folder = home.folder("Downloads/Photos");
    home.file("Downloads/Photos/a.jpg", 3'000'000);
    home.hollow("Downloads/Photos/inner.img", two_gib);
    const std::string report = home.file("Downloads/report.pdf", 20'000);
    // This guards the premise: if the fixture file system filled the image, sorting by length and
    // sorting by space would agree, and the test would prove nothing.
    ASSERT_LT(support::allocated(image), 1'000'000u);

    const auto files = scan::documents::scan_downloads_all().value();
    // The image comes first on its length alone. The hollow inner.img does not lift Photos above
    // it, because a folder counts only what its contents take on disk.
    ASSERT_EQ(paths_of(files), (std::vector<std::string>{image, folder, report}));
    EXPECT_EQ(files[0].size, two_gib);
    EXPECT_EQ(files[0].on_disk, support::allocated(image));
    EXPECT_EQ(files[1].size, support::allocated_tree(folder));
    EXPECT_EQ(files[1].on_disk, files[1].size);
    EXPECT_EQ(files[2].size, support::allocated(report));
    EXPECT_EQ(files[2].on_disk, files[2].size);
}

TEST(Downloads, EqualSizesKeepTheListingOrder) {
    support::FixtureHome home;
    // The names are made out of alphabetical order, so a sort by name cannot pass for stable
    // listing order.
    for (auto name : {"c.txt", "a.txt", "d.txt", "b.txt"}) home.file(std::string("Downloads/") + name, 4096);
    auto listed = scan::fs_util::children(home / "Downloads");
    ASSERT_TRUE(listed);
    EXPECT_EQ(paths_of(scan::documents::scan_downloads_all().value()), *listed);
}

// Part of the folder is not the folder: a listing that breaks off says so instead.
TEST(Downloads, AListingThatBreaksOffAnswersWhyInsteadOfAShortList) {
    support::FixtureHome home;
    for (auto name : {"a.zip", "b.zip", "c.zip", "d.zip"}) home.file(std::string("Downloads/") + name, 4096);
    {
        // This fault lasts only for this block. The normal listing below shows the folder still
        // reads in full and no file was removed.
        support::BrokenListings broken(2, EIO);
        auto answer = scan::documents::scan_downloads_all();
        ASSERT_FALSE(answer);
        // The message names the folder, then gives the system's error text and errno.
        EXPECT_EQ(answer.error(), "Couldn't read " + (home / "Downloads") + ": Input/output error (os error 5)");
    }
    EXPECT_EQ(scan::documents::scan_downloads_all().value().size(), 4u);
    EXPECT_EQ(support::names_in(home / "Downloads").size(), 4u);
}

TEST(Downloads, MissingEmptyOrUnreadableFolderAnswersNothing) {
    support::FixtureHome home;
    // An empty Downloads and a missing one both give an empty list, not an error, unlike a listing
    // that breaks off.
    EXPECT_TRUE(scan::documents::scan_downloads_all().value().empty());
    std::filesystem::remove(home / "Downloads");
    EXPECT_TRUE(scan::documents::scan_downloads_all().value().empty());

    home.file("Downloads/kept.zip", 100);
    support::open_path_to_others(home / "Downloads");
    auto count = [] { return std::to_string(scan::documents::scan_downloads_all().value().size()); };
    // The child's answer comes back as text, so the count is turned into a string.
    ASSERT_EQ(support::in_child(count, true), "1");  // the unprivileged child reaches it
    ASSERT_EQ(chmod((home / "Downloads").c_str(), 0), 0);
    std::string answer = support::in_child(count, true);
    // Permissions are restored before the check, so a failed expectation still leaves a tree the
    // fixture can remove.
    chmod((home / "Downloads").c_str(), 0755);
    EXPECT_EQ(answer, "0");
    EXPECT_TRUE(std::filesystem::exists(home / "Downloads/kept.zip"));
}

// What lipo answers for each app, laid out in the order the scan meets the apps.
void answer_lipo_in_listing_order(FixtureTool& lipo, const std::vector<std::string>& folders,
                                  const std::map<std::string, std::pair<std::string, int>>& by_app) {
    // This counts lipo invocations from 1. Each bundle's answer is set for the call number at
    // which the scan will reach it.
    int call = 0;
    for (const auto& folder : folders) {
        auto entries = scan::fs_util::children(folder);
        // A missing root is skipped here, as the scan skips it, so the call numbers stay in step.
        if (!entries) continue;
        for (const auto& entry : *entries) {
            // Entries are matched by their last path part. Bundles left out of the map get no
            // answer, and the call count checked later shows the scan never asks lipo about them.
            auto found = by_app.find(entry.substr(entry.rfind('/') + 1));
            if (found == by_app.end()) continue;
            ++call;
            lipo.set_stdout(found->second.first, call).set_status(found->second.second, call);
        }
    }
}

TEST(UnsupportedApps, OnlyAppsWithoutArm64CodeOnAppleSilicon) {
    support::FixtureHome home;
    // Stand in for /Applications and /Applications/Utilities, which this machine lacks.
    const std::string apps = home.folder("Apps");
    const std::string utilities = home.folder("Apps/Utilities");
    const std::string intel = home.app_bundle("Apps/Intel.app", 40'000);
    const std::string old = home.app_bundle("Apps/Old.app", 20'000);
    home.app_bundle("Apps/Native.app", 90'000);
    home.app_bundle("Apps/Universal.app", 90'000);
    home.app_bundle("Apps/Arm64e.app", 90'000);
    home.app_bundle("Apps/Script.app", 90'000);
    // The upper-case extension, the bare ".app", Empty.app with no executable and Nested/Deep.app
    // one level too deep must all stay out of the lipo calls.
    home.app_bundle("Apps/Shouting.APP", 90'000);
    home.folder("Apps/.app/Contents/MacOS");
    home.file("Apps/.app/Contents/MacOS/x", 10);
    // Its executable is not named after the bundle: the first regular file decides.
    const std::string renamed = home.folder("Apps/Renamed.app");
    home.folder("Apps/Renamed.app/Contents/MacOS/Helpers");
    home.file("Apps/Renamed.app/Contents/MacOS/Launcher", 30'000);
    home.folder("Apps/Empty.app/Contents/MacOS");
    home.app_bundle("Apps/Nested/Deep.app");
    const std::string helper = home.app_bundle("Apps/Utilities/Helper.app", 20'000);

    // The missing root sits between the two real ones, so the scan has to step past it and still
    // read Utilities.
    const std::vector<std::string> folders = {apps, home / "Missing", utilities};
    FixtureTool uname("uname"), lipo("lipo");
    uname.set_stdout("arm64\n");
    answer_lipo_in_listing_order(lipo, folders,
                                 {{"Intel.app", {"x86_64\n", 0}},
                                  {"Old.app", {"i386 x86_64\n", 0}},
                                  {"Native.app", {"arm64\n", 0}},
                                  {"Universal.app", {"x86_64 arm64\n", 0}},
                                  {"Arm64e.app", {"arm64e\n", 0}},
                                  {"Script.app", {"", 1}},
                                  {"Renamed.app", {"x86_64\n", 0}},
                                  {"Helper.app", {"x86_64\n", 0}}});

    std::vector<std::string_view> roots(folders.begin(), folders.end());
    auto found = scan::documents::scan_unsupported_apps(roots);

    // Native, Universal and Arm64e each report some arm64 code, and Script's lipo fails with
    // status 1, so none of these four is listed.
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0], (DocFile{intel, "Intel.app", support::allocated_tree(intel), found[0].last_used_ms,
                                 "Intel-only (x86_64), runs under Rosetta", support::allocated_tree(intel)}));
    // Renamed's 30,000-byte launcher places it between Intel's 40,000 and the 20,000-byte Old and
    // Helper.
    EXPECT_EQ(found[1].path, renamed);
    // Equal sizes: /Applications before /Applications/Utilities.
    ASSERT_EQ(support::allocated_tree(old), support::allocated_tree(helper));
    EXPECT_EQ(found[2].path, old);
    EXPECT_EQ(found[2].note, "Intel-only (i386 x86_64), runs under Rosetta");
    EXPECT_EQ(found[3].path, helper);
    EXPECT_GT(found[0].last_used_ms, 0u);

    // The machine is asked for exactly once, whatever number of apps is checked.
    EXPECT_EQ(uname.calls(), (FixtureTool::Calls{{"-m"}}));
    auto calls = lipo.calls();
    EXPECT_EQ(calls.size(), 8u);
    // The executable is the first regular file in Contents/MacOS. The Helpers folder is passed
    // over, and the file's name need not match the bundle's.
    EXPECT_NE(std::find(calls.begin(), calls.end(), std::vector<std::string>{"-archs", renamed + "/Contents/MacOS/Launcher"}),
              calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), std::vector<std::string>{"-archs", intel + "/Contents/MacOS/Intel"}),
              calls.end());
}

TEST(UnsupportedApps, NoneOnAMachineThatIsNotAppleSilicon) {
    support::FixtureHome home;
    const std::string apps = home.folder("Apps");
    home.app_bundle("Apps/Intel.app");
    FixtureTool lipo("lipo");
    lipo.set_stdout("x86_64\n");
    const std::vector<std::string_view> roots = {apps};
    // Only "arm64" counts, after trimming surrounding whitespace. "arm64e" and "ARM64" do not, so
    // only the last run lists Intel.app.
    for (std::string_view machine : {"x86_64\n", "arm64e\n", "ARM64\n", "arm64 \n"}) {
        FixtureTool uname("uname");
        uname.set_stdout(machine);
        EXPECT_EQ(scan::documents::scan_unsupported_apps(roots).size(), machine == "arm64 \n" ? 1u : 0u) << machine;
    }
    // When uname cannot be run, the machine is not treated as Apple Silicon.
    support::redirect_to_missing("uname");
    EXPECT_TRUE(scan::documents::scan_unsupported_apps(roots).empty());
    // The runs on other machines never reach lipo.
    EXPECT_EQ(lipo.call_count(), 1u);  // only for the trimmed "arm64"
}

TEST(UnsupportedApps, AMachineWithoutLipoListsNothing) {
    support::FixtureHome home;
    const std::string apps = home.folder("Apps");
    home.app_bundle("Apps/Intel.app");
    FixtureTool uname("uname");
    uname.set_stdout("arm64\n");
    // Without lipo, no app's code can be read, and nothing is reported as Intel-only.
    support::redirect_to_missing("lipo");
    const std::vector<std::string_view> roots = {apps};
    EXPECT_TRUE(scan::documents::scan_unsupported_apps(roots).empty());
}

}  // namespace
