// A removal that can take only part of an item: it goes past what the user may not remove,
// takes the rest, and every route counts what went (in the summary and the history) and
// names what stayed; a long one tells its watch what went while it goes.
#include <fcntl.h>
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

#include "clean/account.h"
#include "clean/auto_empty.h"
#include "clean/clean.h"
#include "clean/location.h"
#include "clean/log.h"
#include "clean/policy.h"
#include "clean/removal.h"
#include "fs/util.h"
#include "scan/app_datacaches.h"
#include "settings.h"
#include "support/child.h"
#include "support/fake_app.h"
#include "support/files.h"
#include "support/fixture_home.h"
#include "support/hostile.h"

namespace {

using clean::CleanRequest;
using clean::account::bytes_text;
using safety::tiers::Tiers;
using support::present;

using support::NOBODY;

std::vector<std::string> history() {
    std::vector<std::string> out;
    for (const auto& e : clean::log::read_history())
        out.push_back(fmt::format("{}|{}|{}|{}", e.op, e.path, e.bytes, e.detail));
    return out;
}

// While it lives, every unlink of an entry named "locked" fails as a locked file's does.
struct LockedFiles {
    LockedFiles() {
        clean::removal::testing::set_refused([](std::string_view name) { return name == "locked" ? EPERM : 0; });
    }
    ~LockedFiles() { clean::removal::testing::set_refused({}); }
};


// As `sudo` leaves one in a tool's cache: thousands of the user's own files, and a folder
// root made among them. Root's stays whole; the rest goes and is counted, and the answer says
// how much stayed and why.
TEST(PartialRemoval, AFolderOfAnotherUserAmongThousandsOfOwnFilesStaysAndTheRestIsCounted) {
    if (geteuid() != 0) GTEST_SKIP() << "a folder of another user needs root to make";
    support::FixtureHome home;
    const std::string h = home.home();
    const std::string cache = h + "/Library/Caches/com.example.tool";
    for (int folder = 0; folder < 30; ++folder)
        for (int file = 0; file < 100; ++file)
            home.file(fmt::format("Library/Caches/com.example.tool/{:02}/{:03}", folder, file), 100);
    for (int file = 0; file < 12; ++file)
        home.text(fmt::format("Library/Caches/com.example.tool/_cacache/index-{}", file), "root's own");
    settings::data_folder();
    const std::uint64_t scanned = support::allocated_tree(cache);
    const std::uint64_t own = scanned - support::allocated_tree(cache + "/_cacache");
    support::hand_over(h, NOBODY);
    support::hand_over(cache + "/_cacache", 0);
    ASSERT_EQ(chmod((cache + "/_cacache").c_str(), 0755), 0);
    support::open_path_to_others(h);
    const auto roots = support::tree_bytes(cache + "/_cacache");

    const std::string ran = support::in_child(
        [&] {
            support::FakeApp app;
            auto summary = clean::run(app, Tiers(h, {}, {}), {{cache, "com.example.tool", "caches", scanned}}, false,
                                      "immediate");
            const auto progress = app.events().back().payload;
            return fmt::format("{}|{}|{}|{}|{}", progress.at("verb").get<std::string>(),
                               progress.at("went").get<std::uint64_t>(), summary.freed_bytes,
                               summary.skipped.size() == 1 ? summary.skipped[0].reason : "",
                               summary.skipped.size() == 1 ? summary.skipped[0].went : 0);
        },
        true);

    const std::string said = "Partly removed: " + bytes_text(own) + " freed; 12 items inside belong to another user and stay";
    EXPECT_EQ(ran, fmt::format("partial|{0}|{0}|{1}|{0}", own, said));
    EXPECT_EQ(support::names_in(cache), std::vector<std::string>{"_cacache"});
    EXPECT_EQ(support::tree_bytes(cache + "/_cacache"), roots);
    EXPECT_THAT(history(), testing::ElementsAre(fmt::format("FREE|{}|{}|", cache, own),
                                                fmt::format("SKIP|{}|{}|{}", cache, scanned - own, said),
                                                fmt::format("DONE||{0}|{0} freed · 0 to Trash · 1 skipped", own)));
}

// A route that removes entries one after another, and the order in which it meets them.
struct Among {
    std::string what;
    std::string item;    // relative to the home: where the entries lie
    std::string entry;   // each entry's path below the item, {} standing for its name
    std::function<CleanRequest(const std::string& h, std::uint64_t size)> request;
    std::function<std::vector<std::string>(const std::string& h)> order;  // the entries' paths as met
};

// One entry the user may not even open (root's folder, as a `sudo` run leaves it) comes before
// the user's own: it stays, and the own ones after it go all the same, on each route that
// removes entries one after another.
TEST(PartialRemoval, AnEntryTheUserMayNotOpenStaysAndTheOwnOnesAfterItGo) {
    if (geteuid() != 0) GTEST_SKIP() << "a folder of another user needs root to make";
    const Among routes[] = {
        {"what a folder holds", "Library/Caches/com.example", "{}",
         [](const std::string& h, std::uint64_t size) {
             return CleanRequest{h + "/Library/Caches/com.example/*", "com.example", "sandbox_caches", size,
                                 items::Kind::contents};
         },
         [](const std::string& h) {
             const std::string folder = h + "/Library/Caches/com.example";
             std::vector<std::string> out;
             const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
             if (auto names = fs::util::names_at(fd)) {
                 for (const auto& name : *names) out.push_back(folder + "/" + name);
             }
             ::close(fd);
             return out;
         }},
        {"an app's cache group", "Library/Application Support/App", "{}/Cache",
         [](const std::string&, std::uint64_t size) { return CleanRequest{"appcache://App", "App", "app_datacaches", size}; },
         [](const std::string& h) { return scan::app_datacaches::cache_dirs_for(Tiers(h, {}, {}), "App"); }},
    };
    for (const auto& route : routes) {
        support::FixtureHome home;
        const std::string h = home.home();
        const std::string item = home / route.item;
        const auto entry = [&](std::string_view name) {
            return route.item + "/" + fmt::format(fmt::runtime(route.entry), name);
        };
        home.file(entry("sealed") + "/inside", 5'000);
        const std::string sealed = h + "/" + entry("sealed");
        // Own entries until one of them comes after root's folder.
        std::vector<std::string> own;
        for (int n = 0; n < 40; ++n) {
            own.push_back(home.file(entry(fmt::format("own-{}", n)) + "/file", 5'000));
            const auto met = route.order(h);
            if (n > 0 && !met.empty() && met.back() != sealed) break;
        }
        ASSERT_NE(route.order(h).back(), sealed) << route.what;
        std::uint64_t went = 0;
        for (const auto& file : own) went += support::allocated(file);
        const std::uint64_t size = support::allocated_tree(item);
        settings::data_folder();
        support::hand_over(h, NOBODY);
        support::hand_over(sealed, 0);
        ASSERT_EQ(chmod(sealed.c_str(), 0700), 0);
        support::open_path_to_others(h);
        const auto roots = support::tree_bytes(sealed);
        const CleanRequest request = route.request(h, size);

        const std::string ran = support::in_child(
            [&] {
                support::FakeApp app;
                auto summary = clean::run(app, Tiers(h, {}, {}), {request}, false, "immediate");
                const auto progress = app.events().back().payload;
                return fmt::format("{}|{}|{}", progress.at("verb").get<std::string>(), summary.freed_bytes,
                                   summary.skipped.size() == 1 ? summary.skipped[0].reason : "");
            },
            true);

        const std::string said =
            "Partly removed: " + bytes_text(went) + " freed; 1 item inside belongs to another user and stays";
        EXPECT_EQ(ran, fmt::format("partial|{}|{}", went, said)) << route.what;
        EXPECT_EQ(support::tree_bytes(sealed), roots) << route.what;
        for (const auto& file : own) EXPECT_FALSE(present(file)) << route.what << ": " << file;
        EXPECT_TRUE(present(item)) << route.what;
        EXPECT_THAT(history(), testing::ElementsAre(fmt::format("FREE|{}|{}|", request.path, went),
                                                    fmt::format("SKIP|{}|{}|{}", request.path, size - went, said),
                                                    fmt::format("DONE||{0}|{0} freed · 0 to Trash · 1 skipped", went)))
            << route.what;
    }
}

struct Route {
    std::string what;
    std::string item;  // relative to the home: the folder holding the locked file
    std::function<CleanRequest(const std::string& h, std::uint64_t size)> request;
    bool confirmed = false;
    std::string free_detail;  // what a FREE line of the route says
};

// A locked file inside an item, on every route that removes through the walk: the rest goes,
// counted in the progress record, the summary and the history; the locked file stays.
TEST(PartialRemoval, ALockedFileStaysOnEveryRouteAndWhatWentIsCounted) {
    const Route routes[] = {
        {"green deletion", "Library/Caches/com.example",
         [](const std::string& h, std::uint64_t size) {
             return CleanRequest{h + "/Library/Caches/com.example", "com.example", "caches", size};
         },
         false, ""},
        {"what a folder holds", "Library/Caches/com.example",
         [](const std::string& h, std::uint64_t size) {
             return CleanRequest{h + "/Library/Caches/com.example/*", "com.example", "sandbox_caches", size,
                                 items::Kind::contents};
         },
         false, ""},
        {"an app's cache group", "Library/Application Support/App/Cache",
         [](const std::string&, std::uint64_t size) {
             return CleanRequest{"appcache://App", "App", "app_datacaches", size};
         },
         false, ""},
        {"a Trash item", ".Trash/old folder",
         [](const std::string& h, std::uint64_t size) {
             return CleanRequest{h + "/.Trash/old folder", "old folder", "trash", size};
         },
         true, std::string(clean::PERMANENT_DETAIL)},
        {"Delete Permanently", "Downloads/Project",
         [](const std::string& h, std::uint64_t size) {
             return CleanRequest{h + "/Downloads/Project", "Project", "manual_delete", size};
         },
         true, std::string(clean::PERMANENT_DETAIL)},
    };
    for (const auto& route : routes) {
        support::FixtureHome home;
        const std::string h = home.home();
        const std::string item = home / route.item;
        home.file(route.item + "/a", 5'000);
        home.file(route.item + "/sub/b", 5'000);
        home.text(route.item + "/sub/locked", "locked bytes");
        const std::uint64_t size = support::allocated_tree(item);
        const std::uint64_t went = support::allocated(item + "/a") + support::allocated(item + "/sub/b");
        const CleanRequest request = route.request(h, size);
        support::FakeApp app;
        clean::CleanSummary summary;
        {
            LockedFiles locked;
            summary = clean::run(app, Tiers(h, {}, {}), {request}, route.confirmed, "immediate");
        }

        const std::string said = "Partly removed: " + bytes_text(went) + " freed; 1 item inside is locked and stays";
        const auto progress = app.events().back().payload;
        EXPECT_EQ(progress.at("verb"), "partial") << route.what;
        EXPECT_EQ(progress.at("detail"), said) << route.what;
        EXPECT_EQ(progress.at("went"), went) << route.what;
        EXPECT_EQ(progress.at("freed_bytes"), went) << route.what;
        EXPECT_EQ(summary.freed_bytes, went) << route.what;
        ASSERT_EQ(summary.skipped.size(), 1u) << route.what;
        EXPECT_EQ(summary.skipped[0].reason, said) << route.what;
        EXPECT_EQ(summary.skipped[0].went, went) << route.what;
        EXPECT_THAT(history(), testing::ElementsAre(fmt::format("FREE|{}|{}|{}", request.path, went, route.free_detail),
                                                    fmt::format("SKIP|{}|{}|{}", request.path, size - went, said),
                                                    fmt::format("DONE||{0}|{0} freed · 0 to Trash · 1 skipped", went)))
            << route.what;
        EXPECT_EQ(support::bytes_of(item + "/sub/locked"), "locked bytes") << route.what;
        EXPECT_FALSE(present(item + "/a")) << route.what;
        EXPECT_FALSE(present(item + "/sub/b")) << route.what;
    }
}

TEST(PartialRemoval, AutomaticEmptyingCountsWhatWentOfAnOldEntry) {
    support::FixtureHome home;
    const std::string h = home.home();
    const std::string item = home.folder(".Trash/aged");
    home.file(".Trash/aged/a", 5'000);
    home.text(".Trash/aged/sub/locked", "locked bytes");
    const std::uint64_t went = support::allocated(item + "/a");
    const auto later = [] { return std::chrono::system_clock::now() + std::chrono::days(3); };
    std::uint64_t removed = 0;
    {
        LockedFiles locked;
        removed = clean::auto_empty::empty_older_than(Tiers(h, {}, {}), 1, later);
    }
    EXPECT_EQ(removed, went);
    ASSERT_EQ(clean::log::read_history().size(), 1u);
    const auto line = clean::log::read_history()[0];
    EXPECT_EQ(fmt::format("{}|{}|{}|{}", line.op, line.path, line.bytes, line.detail),
              fmt::format("FREE|{}|{}|auto-empty after 1 days · Partly removed: {} freed; 1 item inside is locked "
                          "and stays",
                          item, went, bytes_text(went)));
    EXPECT_EQ(support::bytes_of(item + "/sub/locked"), "locked bytes");
    EXPECT_FALSE(present(item + "/a"));
}

// Stopped midway by something that is not about who may remove it, the walk keeps what went
// counted and says where it stopped; an entry it may not remove stops nothing.
TEST(PartialRemoval, AListingThatBreaksOffStopsTheWalkAndWhatWentIsCounted) {
    support::FixtureHome home;
    const std::string root = home.folder("Library/Caches/broken");
    home.file("Library/Caches/broken/a", 5'000);
    for (const char* name : {"b", "c", "d", "e"}) home.file("Library/Caches/broken/sub/" + std::string(name), 5'000);
    const std::uint64_t went = support::allocated(root + "/a");
    const clean::Ground ground(Tiers(home.home(), {}, {}));
    auto cleared = clean::policy::green_deletion(ground, clean::locate(ground, root));
    ASSERT_TRUE(cleared.has_value());
    clean::account::Account account;
    {
        // The root's listing gives its two entries; that of "sub" breaks off after three of four.
        support::BrokenListings broken(3, EIO);
        account = clean::removal::remove(ground, *cleared);
    }
    EXPECT_EQ(clean::account::answer(account).error(),
              "Partly removed: " + bytes_text(went) + " freed; it stopped at " + root +
                  "/sub (Input/output error (os error 5)), and the rest stays");
    EXPECT_EQ(account.went.bytes, went);
    // What was listed of a listing that broke off stays: the walk never empties a folder it
    // could not see whole.
    EXPECT_EQ(support::names_in(root + "/sub"), (std::vector<std::string>{"b", "c", "d", "e"}));
    EXPECT_FALSE(present(root + "/a"));
}

// A watch is told what went while the walk goes, never more than went, and never after the
// walk is done; an item that goes at once is never told in between.
TEST(PartialRemoval, AWatchIsToldWhatWentWhileTheWalkGoes) {
    support::FixtureHome home;
    const std::string root = home.folder("Library/Caches/many");
    for (int i = 0; i < 200; ++i) home.file(fmt::format("Library/Caches/many/{:02}/{}", i % 10, i), 100);
    const std::uint64_t bytes = support::allocated_tree(root);
    const clean::Ground ground(Tiers(home.home(), {}, {}));
    auto cleared = clean::policy::green_deletion(ground, clean::locate(ground, root));
    ASSERT_TRUE(cleared.has_value());
    std::vector<clean::account::Went> told;
    clean::account::Watch watch;
    watch.every = std::chrono::milliseconds(0);
    watch.tell = [&](const clean::account::Went& went) { told.push_back(went); };
    auto account = clean::removal::remove(ground, *cleared, &watch);

    ASSERT_TRUE(clean::account::whole(account));
    EXPECT_EQ(account.went.bytes, bytes);
    EXPECT_EQ(account.went.entries, 211u);  // 200 files, 10 folders and the item itself
    ASSERT_GT(told.size(), 100u);
    for (std::size_t i = 1; i < told.size(); ++i) {
        EXPECT_GE(told[i].entries, told[i - 1].entries);
        EXPECT_GE(told[i].bytes, told[i - 1].bytes);
    }
    EXPECT_LE(told.back().bytes, bytes);
    EXPECT_FALSE(present(root));

    // Told no sooner than the interval after the first entry went.
    home.file("Library/Caches/few/a", 100);
    auto few = clean::policy::green_deletion(ground, clean::locate(ground, home / "Library/Caches/few"));
    ASSERT_TRUE(few.has_value());
    clean::account::Watch slow;
    slow.tell = [&](const clean::account::Went&) { ADD_FAILURE() << "told about an item that went at once"; };
    slow.every = std::chrono::hours(1);
    EXPECT_TRUE(clean::account::whole(clean::removal::remove(ground, *few, &slow)));
}

// Each way an account is told, in one table.
TEST(PartialRemoval, TheSentences) {
    using clean::account::Stayed;
    const struct {
        std::uint64_t bytes;
        Stayed stayed;
        std::string stop;
        std::string said;
    } cases[] = {
        {480'000'000, {12, 0}, "", "Partly removed: 480 MB freed; 12 items inside belong to another user and stay"},
        {1'500, {1, 0}, "", "Partly removed: 2 KB freed; 1 item inside belongs to another user and stays"},
        {0, {0, 1}, "", "Partly removed: 0 B freed; 1 item inside is locked and stays"},
        {2'400'000'000, {0, 3}, "", "Partly removed: 2.4 GB freed; 3 items inside are locked and stay"},
        {999, {2, 1}, "", "Partly removed: 999 B freed; 3 items inside stay: 2 belong to another user, 1 is locked"},
        {4'096, {0, 0}, clean::account::stopped_protected("/h/c/Documents"),
         "Partly removed: 4 KB freed; it stopped at /h/c/Documents, which is protected, and the rest stays"},
        {4'096, {1, 0}, clean::account::stopped_disk("/h/c/disk"),
         "Partly removed: 4 KB freed; 1 item inside belongs to another user and stays; it stopped at /h/c/disk, "
         "where another disk is mounted, and the rest stays"},
        {4'096, {0, 0}, clean::account::stopped_changed("/h/c/sub"),
         "Partly removed: 4 KB freed; it stopped at /h/c/sub, which changed after it was checked, and the rest stays"},
    };
    for (const auto& c : cases) EXPECT_EQ(clean::account::partly_removed(c.bytes, c.stayed, c.stop), c.said);
}

}  // namespace
