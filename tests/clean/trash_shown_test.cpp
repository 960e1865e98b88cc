// The Trash is the Trash wherever a mount shows it, whole or in part: ~/.Trash shown at a cache
// folder or as the Saved Application State is offered as Trash items that need the Trash's
// confirmation, red; the quick clean, the review's clean, a contents request and a move to the
// Trash take nothing of it; the space map locks the folder that shows it; and the history never
// counts its items as caches. Known by what it is too, when the mount table cannot be read. The
// other way round, a cache folder the Trash shows, or one holding what it shows, is never junk.
// Mounts are made in a private mount namespace (skipped where the kernel refuses one).
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>

#include "clean/auto_empty.h"
#include "clean/clean.h"
#include "clean/log.h"
#include "clean/policy.h"
#include "core/paths.h"
#include "menubar/quick_clean.h"
#include "platform/mounts.h"
#include "scan/caches.h"
#include "scan/sandbox_caches.h"
#include "scan/tools/spacemap.h"
#include "support/fake_app.h"
#include "support/files.h"
#include "support/fixture_home.h"
#include "support/hostile.h"
#include "support/mount_namespace.h"

namespace {

using clean::CleanRequest;
using safety::tiers::Tiers;

constexpr std::string_view UNCONFIRMED = "Refused: emptying the Trash requires explicit confirmation";
std::string is_protected(const std::string& path) { return "Refused: " + path + " is protected"; }

// What `found` offers at or below `at`, after the clean's refusals: "path=tier: reason" a line.
std::string offered(scan::Found found, const safety::locks::Offers& offers, const std::string& at) {
    if (!found) return "skipped: " + found.error() + "\n";
    scan::refuse(*found, offers);
    std::string out;
    for (const auto& item : *found) {
        const std::string_view path = item.path;
        if (!paths::contains(at, path.ends_with("/*") ? path.substr(0, path.size() - 2) : path)) continue;
        out += item.path + "=" + std::string(safety::tiers::tier_text(item.tier)) + ": " + item.reason + "\n";
    }
    return out;
}

// The reasons of a clean's skipped items, a line each, and what it counted.
std::string outcome(const clean::CleanSummary& summary) {
    std::string out;
    for (const auto& item : summary.skipped) out += item.reason + "\n";
    return out + fmt::format("counted {}\n", summary.freed_bytes + summary.trashed_bytes);
}

// Every history line about something at or below `at` that is not a skip.
std::string history_at(const std::string& at) {
    std::string out;
    for (const auto& entry : clean::log::read_history()) {
        if (entry.op != "SKIP" && !entry.path.empty() && paths::contains(at, entry.path))
            out += "history: " + entry.op + " " + entry.path + "\n";
    }
    return out;
}

// A Trash holding a large file and a folder, as the user put them there.
void fill_trash(const support::FixtureHome& home) {
    home.file(".Trash/old.zip", 3'000'000);
    home.text(".Trash/Project/notes.txt", "the notes");
    home.text(".Trash/Project/src/main.c", "int main;");
}

TEST(TrashShown, ATrashShownAtACacheFolderIsTheTrashThere) {
    struct Layout {
        std::string at;      // where the mount shows ~/.Trash, relative to the home
        bool table;          // the mount table can be read; else the Trash is known by what it is alone
        std::string review;  // what the review's clean asks for there: an entry, or "*" for the contents
    };
    const Layout layouts[] = {
        {"Library/Caches", true, "old.zip"},
        {"Library/Caches", false, "old.zip"},
        {"Library/Saved Application State", true, "*"},
    };
    for (const auto& layout : layouts) {
        support::FixtureHome home;
        fill_trash(home);
        const std::string trash = home / ".Trash", at = home.folder(layout.at);
        const auto before = support::tree_fingerprint(trash);
        const CleanRequest review =
            layout.review == "*" ? CleanRequest{at + "/*", "Saved window states", "sandbox_caches", 3'000'000, items::Kind::contents}
                                 : CleanRequest{at + "/old.zip", "old.zip", "caches", 3'000'000};

        auto ran = support::with_bind_mounts({{trash, at}}, [&] {
            if (!layout.table) platform::testing::fail_mount_table_reads(EIO);
            const Tiers tiers(home.home(), {}, {});
            const auto offers = clean::policy::offers(tiers, "immediate");
            std::string out = offered(scan::caches::scan(offers.rules), offers, at) +
                              offered(scan::sandbox_caches::scan(offers.rules), offers, at);
            support::FakeApp app;
            out += "review: " + outcome(clean::run(app, tiers, {review}, false, "immediate"));
            // The panel's quick clean: its green items, cleaned as it cleans them.
            auto quick = menubar::green_requests(offers, menubar::quick_clean_sources());
            for (const auto& request : quick) {
                if (paths::contains(at, request.path.substr(0, request.path.find("/*")))) out += "quick: " + request.path + "\n";
            }
            clean::run(app, tiers, quick, false, "immediate");
            // Picked by hand and moved to the Trash: an item of it, and the folder that shows it.
            out += "moved: " + outcome(clean::run(app, tiers,
                                                  {{at + "/old.zip", "old.zip", "manual", 3'000'000},
                                                   {at, "view", "manual", 3'000'000}},
                                                  false, "immediate"));
            auto listed = scan::spacemap::quick_list(tiers, paths::parent(at).value_or("/"), clean::policy::locks);
            for (const auto& entry : listed ? listed->listing.entries : decltype(listed->listing.entries){}) {
                if (paths::join(paths::parent(at).value_or("/"), entry.name) == at) out += "lock: " + entry.lock + "\n";
            }
            platform::testing::fail_mount_table_reads(0);
            out += history_at(at);
            return out + (support::tree_fingerprint(trash) == before ? "unchanged" : "changed");
        });
        if (!ran) GTEST_SKIP() << ran.error();

        const std::string unconfirmed(UNCONFIRMED);
        const std::string contents = "Refused: what " + at + " holds is in the Trash, which needs Empty Trash confirmation";
        const std::string offers = layout.review == "*" ? at + "/*=red: " + contents + "\n"
                                                        : at + "/old.zip=red: " + unconfirmed + "\n" + at +
                                                              "/Project=red: " + unconfirmed + "\n";
        const std::string refused = layout.review == "*" ? contents : unconfirmed;
        EXPECT_EQ(*ran, offers + "review: " + refused + "\ncounted 0\n" + "moved: " + unconfirmed + "\n" +
                            is_protected(at) + "\ncounted 0\n" + "lock: protected\nunchanged")
            << layout.at << (layout.table ? "" : ", no mount table");
    }
}

// With the Trash's own confirmation an item of it goes by the Trash's route wherever it shows,
// and automatic emptying empties the Trash through its own folder: the history tells both as
// deleted for good, never as a cache cleaned.
TEST(TrashShown, AnItemOfTheTrashShownElsewhereGoesByTheTrashsRouteWithItsConfirmation) {
    support::FixtureHome home;
    fill_trash(home);
    const std::string trash = home / ".Trash", at = home.folder("Library/Caches");
    const auto project = support::tree_fingerprint(trash + "/Project");

    auto ran = support::with_bind_mounts({{trash, at}}, [&] {
        const Tiers tiers(home.home(), {}, {});
        support::FakeApp app;
        std::string out = outcome(clean::run(app, tiers, {{at + "/old.zip", "old.zip", "caches", 3'000'000}}, true, "immediate"));
        out += support::tree_fingerprint(trash + "/Project") == project ? "the rest unchanged\n" : "the rest changed\n";
        auto later = [] { return std::chrono::system_clock::now() + std::chrono::hours(24 * 400); };
        clean::auto_empty::empty_older_than(tiers, 1, later);
        for (const auto& entry : clean::log::read_history()) out += entry.op + "|" + entry.path + "|" + entry.detail + "\n";
        return out;
    });
    if (!ran) GTEST_SKIP() << ran.error();

    EXPECT_EQ(*ran, "counted 3000000\nthe rest unchanged\nFREE|" + at + "/old.zip|deleted permanently\n"
                    "DONE||3000000 freed · 0 to Trash · 0 skipped\nFREE|" + trash + "/Project|auto-empty after 1 days\n");
    EXPECT_TRUE(support::names_in(trash).empty());
}

// The other way round: the Trash shows a cache folder, or a folder inside one. That cache
// folder is the Trash, or holds it: never junk, never in the quick clean, refused by the
// review's clean, and what it holds stays byte for byte.
TEST(TrashShown, ACacheFolderTheTrashShowsIsNeverJunk) {
    for (const std::string shown : {"", "/data"}) {
        support::FixtureHome home;
        const std::string app = home / "Library/Caches/com.example";
        home.file("Library/Caches/com.example/data/old.zip", 3'000'000);
        home.text("Library/Caches/com.example/data/Project/notes.txt", "the notes");
        const auto before = support::tree_fingerprint(app);

        auto ran = support::with_bind_mounts({{app + shown, home.folder(".Trash")}}, [&] {
            const Tiers tiers(home.home(), {}, {});
            const auto offers = clean::policy::offers(tiers, "immediate");
            std::string out = offered(scan::caches::scan(offers.rules), offers, app);
            support::FakeApp fake;
            out += "review: " + outcome(clean::run(fake, tiers, {{app, "com.example", "caches", 3'000'000}}, false, "immediate"));
            auto quick = menubar::green_requests(offers, menubar::quick_clean_sources());
            for (const auto& request : quick) {
                if (paths::contains(app, request.path)) out += "quick: " + request.path + "\n";
            }
            clean::run(fake, tiers, quick, false, "immediate");
            out += history_at(app);
            return out + (support::tree_fingerprint(app) == before ? "unchanged" : "changed");
        });
        if (!ran) GTEST_SKIP() << ran.error();

        EXPECT_EQ(*ran, app + "=red: " + is_protected(app) + "\nreview: " + is_protected(app) + "\ncounted 0\nunchanged")
            << "the Trash shows com.example" << shown;
    }
}

}  // namespace
