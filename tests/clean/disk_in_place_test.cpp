// A disk mounted inside a protected place is part of it under every mount that shows it: a
// folder of a drive mounted in ~/Documents, shown again at a cache folder, the Saved Application
// State, in the Trash and in Downloads, is never junk, never emptied and never deleted by hand,
// on every route; a mount that covers the place's own deeper one changes nothing of that. And a
// disk mounted during a job at a later request's folder stops that request. Mounts are made in a
// private mount namespace (skipped where the kernel refuses one).
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "clean/auto_empty.h"
#include "clean/policy.h"
#include "clean/clean.h"
#include "clean/location.h"
#include "core/paths.h"
#include "menubar/quick_clean.h"
#include "safety/places.h"
#include "scan/caches.h"
#include "scan/sandbox_caches.h"
#include "scan/trash_bin.h"
#include "support/fake_app.h"
#include "support/files.h"
#include "support/fixture_home.h"
#include "support/hostile.h"
#include "support/mount_namespace.h"
#include "support/scan_offers.h"

namespace {

using clean::CleanRequest;
using safety::tiers::Tiers;

// A clean's reasons for what it skipped, and what it counted.
std::string outcome(const clean::CleanSummary& summary) {
    std::string out;
    for (const auto& item : summary.skipped) out += item.reason + "\n";
    return out + fmt::format("counted {}", summary.freed_bytes + summary.trashed_bytes);
}

TEST(DiskInPlace, ADiskMountedInsideDocumentsIsProtectedUnderEveryMountThatShowsIt) {
    struct Layout {
        std::string what;
        // The mounts that put the drive's tree at ~/Documents/Ext, before its views are made.
        std::function<std::vector<support::BindMount>(const support::FixtureHome&)> drive;
    };
    const Layout layouts[] = {
        {"a drive mounted at ~/Documents/Ext",
         [](const support::FixtureHome& home) {
             return std::vector<support::BindMount>{{home.root() + "/drive", home / "Documents/Ext", true}};
         }},
        // A disk mounted at ~/Documents, then covered by the home mounted over itself: the
        // folder's text names the covered disk, but Documents lies on the home's disk.
        {"a covered holder",
         [](const support::FixtureHome& home) {
             std::filesystem::copy(home.root() + "/drive", home / "Documents/Ext", std::filesystem::copy_options::recursive);
             return std::vector<support::BindMount>{{home.root() + "/decoy", home / "Documents", true},
                                                    {home.home(), home.home()}};
         }},
    };
    for (const auto& layout : layouts) {
        support::FixtureHome home;
        const std::string drive = home.root() + "/drive";
        std::filesystem::create_directories(home.root() + "/decoy");
        std::filesystem::create_directories(drive + "/Projects/notes");
        std::filesystem::create_directories(drive + "/Old");
        std::ofstream(drive + "/Projects/plan.txt") << std::string(2'000'000, 'p');
        std::ofstream(drive + "/Projects/notes/todo.txt") << "todo";
        std::ofstream(drive + "/Old/letter.txt") << "a letter";
        const std::string ext = home.folder("Documents/Ext");
        const std::string caches = home.folder("Library/Caches"), state = home.folder("Library/Saved Application State");
        const std::string trashed = home.folder(".Trash/Old"), view = home.folder("Downloads/view");
        std::vector<support::BindMount> mounts = layout.drive(home);
        for (const auto& at : {caches, state, view}) mounts.push_back({ext + "/Projects", at});
        mounts.push_back({ext + "/Old", trashed});

        auto ran = support::with_bind_mounts(mounts, [&] {
            const auto before = support::tree_fingerprint(ext);
            const Tiers tiers(home.home(), {}, {});
            const Tiers located = safety::places::located(tiers);
            std::string out = "scan: " + support::offered(scan::caches::scan(located), caches) +
                              support::offered(scan::sandbox_caches::scan(located), state) +
                              support::offered(scan::trash_bin::scan(located), trashed) + "\n";
            support::FakeApp app;
            out += outcome(clean::run(app, tiers,
                                      {{caches + "/plan.txt", "plan.txt", "caches", 2'000'000},
                                       {state + "/*", "Saved window states", "sandbox_caches", 2'000'000, items::Kind::contents},
                                       {trashed, "Old", "trash", 8}},
                                      true, "immediate")) +
                   "\n";
            // The panel's quick clean takes nothing any view shows.
            for (const auto& request : menubar::green_requests(clean::policy::offers(tiers, "immediate"), menubar::quick_clean_sources())) {
                for (const auto& at : {caches, state, trashed, view})
                    if (paths::contains(at, request.path.substr(0, request.path.find("/*")))) out += "quick: " + request.path + "\n";
            }
            auto later = [] { return std::chrono::system_clock::now() + std::chrono::hours(24 * 400); };
            out += fmt::format("emptied {}\n", clean::auto_empty::empty_older_than(tiers, 1, later));
            // With Documents among the user's protected folders, by hand: through the view as by
            // its own path.
            out += outcome(clean::run(app, Tiers(home.home(), {home / "Documents"}, {}),
                                      {{view + "/plan.txt", "plan.txt", "manual_delete", 2'000'000},
                                       {ext + "/Projects/plan.txt", "plan.txt", "manual_delete", 2'000'000}},
                                      true, "immediate")) +
                   "\n";
            return out + (support::tree_fingerprint(ext) == before ? "unchanged" : "changed");
        });
        if (!ran) GTEST_SKIP() << ran.error();

        auto part_of_macos = [](const std::string& path) {
            return "Refused: " + path + " is part of macOS and can't be removed\n";
        };
        EXPECT_EQ(*ran, "scan: " + caches + "/plan.txt=red;" + caches + "/notes=red;" + state + "/*=red;" + trashed +
                            "=red;\n"
                            "Protected. Quvel never touches this\n"
                            "Refused: " + state + "/* is protected\n"
                            "Refused: " + trashed + " is protected\n"
                            "counted 0\n"
                            "emptied 0\n" +
                            part_of_macos(view + "/plan.txt") + part_of_macos(ext + "/Projects/plan.txt") +
                            "counted 0\n"
                            "unchanged")
            << layout.what;
    }
}

// A disk mounted during a job at a later request's folder, or above a later request's file,
// shows what was never judged: that request is refused and nothing of what it shows goes.
TEST(DiskInPlace, AMountMadeDuringAJobAtALaterRequestsFolderStopsThatRequest) {
    support::FixtureHome home;
    home.file("Documents/Projects/plan.txt", 600'000);
    home.text("Documents/Projects/notes/todo.txt", "todo");
    home.text("Library/Caches/com.first/blob", "junk");
    home.text("Library/Caches/com.later/old.bin", "junk");
    home.text("Library/Caches/com.file/plan.txt", "junk");
    const std::string projects = home / "Documents/Projects";
    const std::string first = home / "Library/Caches/com.first", later = home / "Library/Caches/com.later";
    const std::string file = home / "Library/Caches/com.file";
    const auto before = support::tree_fingerprint(projects);

    auto ran = support::with_bind_mounts({}, [&] {
        std::string mounted = "not mounted";
        clean::testing::set_between([&](const clean::Location& at) {
            if (at.name != "com.first") return;
            mounted = support::mount_now({projects, later}) + support::mount_now({projects, file});
        });
        support::FakeApp app;
        auto summary = clean::run(app, Tiers(home.home(), {}, {}),
                                  {{first, "com.first", "caches", 4},
                                   {later + "/*", "com.later", "sandbox_caches", 3, items::Kind::contents},
                                   {file + "/plan.txt", "plan.txt", "caches", 4}},
                                  false, "immediate");
        clean::testing::set_between({});
        if (!mounted.empty()) return "mount: " + mounted;
        return outcome(summary);
    });
    if (!ran) GTEST_SKIP() << ran.error();

    auto changed = [](const std::string& path) { return "Refused: " + path + " changed after it was checked"; };
    // The folder's entries go in the order the system lists them: the first one stops it.
    EXPECT_THAT(*ran, testing::AnyOf(changed(later + "/plan.txt") + "\n" + changed(file + "/plan.txt") + "\ncounted 4",
                                     changed(later + "/notes") + "\n" + changed(file + "/plan.txt") + "\ncounted 4"));
    EXPECT_EQ(support::tree_fingerprint(projects), before);
    EXPECT_FALSE(support::present(first));
    EXPECT_EQ(support::bytes_of(later + "/old.bin"), "junk");
    EXPECT_EQ(support::bytes_of(file + "/plan.txt"), "junk");
}

}  // namespace
